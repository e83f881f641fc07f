// The search for the version marker, over a buffer or over bytes that arrive in pieces: the one
// place that knows how far a record lies before its marker and what must be carried from one
// piece to the next.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Bytes of the version record: build, region, machine, date.
constexpr size_t VERSION_RECORD_SIZE = 14;

// Offset of the version record (16 bytes before the first marker of either form), or none.
// A marker less than 16 bytes from the start is skipped and the search goes on.
std::optional<size_t> findVersionRecord(const uint8_t* buffer, size_t size);

// The search state of one stream of bytes fed piece by piece, in order.
struct MarkerSearch {
  static constexpr size_t carry = 23;  // what a record and the start of its marker span
  uint64_t consumed = 0;               // bytes fed so far
  uint8_t tail[carry] = {};            // the last bytes fed, `tailLength` of them
  size_t tailLength = 0;
  // Once found: the record's bytes and where it starts in the stream.
  std::optional<std::array<uint8_t, VERSION_RECORD_SIZE>> record;
  uint64_t recordOffset = 0;
};

// Feeds the next `size` bytes. The record found is the one before the stream's first marker,
// however the stream is cut into pieces; after it is found, feeding only counts the bytes.
// True once the record is found.
bool feedMarkerSearch(MarkerSearch& search, const uint8_t* piece, size_t size);

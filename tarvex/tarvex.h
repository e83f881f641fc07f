// The tarvex program: banner, usage text, and the list and extract commands over romfs.
#pragma once

#include <cstdint>
#include <cstdio>

extern int16_t listOnly;

// Where messages go; stdout and stderr unless a caller (a test, a fuzzer) redirects them.
extern FILE* conOut;
extern FILE* conErr;

void showHelp();
// Lists or extracts the files of the image `fileName`. False when the image could not be
// opened (already reported).
bool extract(const char* fileName);
void generateFiles();
void writeFile(const char* fileName, uint64_t fileOffset, uint32_t fileSize);

// The whole program; its result is the exit status.
int tarvexMain(int argc, char** argv);

// What the region and machine letters of a version record stand for, as seen in real records
// (the letters a list of known dumps shows); empty for a letter whose meaning no source states.
#pragma once

#include <string>

std::string regionName(char letter);
std::string machineName(char letter);

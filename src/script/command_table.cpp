#include <cstring>

#include "script/script_types.h"

namespace vok::script {

const CommandInfo kCommands[68] = {
    {1, "GPL", 1},   {2, "GS", 1},    {3, "GF", 1},     {4, "GT", 2},     {5, "GE", 3},
    {6, "GM", 4},    {7, "GWS", 10},  {8, "GWP", 1},    {9, "GSPS", 1},   {10, "CP", 1},
    {11, "CPS", 2},  {12, "CS", 5},   {13, "CW", 1},    {14, "CPC", 4},   {15, "CWAS", 6},
    {16, "CPL", 6},  {20, "PW", 6},   {21, "PT", 2},    {22, "PWB", 7},   {25, "DGS", 2},
    {26, "DGP", 7},  {27, "DGSC", 3}, {28, "DGSS", 1},  {30, "SJ", 1},    {31, "STW", 1},
    {32, "SLP", 4},  {33, "SLPE", 5}, {34, "SS", 1},    {35, "ST", 1},    {36, "TS", 1},
    {37, "TG", 2},   {38, "STS", 1},  {40, "MW", 1},    {41, "MGP", 2},   {42, "MSP", 2},
    {43, "MI", 2},   {44, "MC", 5},   {50, "RIC", 3},   {51, "RIR", 1},   {52, "RICJ", 4},
    {53, "RCS", 1},  {54, "RCG", 7},  {60, "SEGS", 10}, {61, "SEP", 6},   {70, "EFM", 10},
    {71, "EFMI", 2}, {72, "EMOV", 1}, {73, "EMLV", 1},  {74, "EMCS", 4},  {75, "EMHS", 1},
    {76, "EFPG", 2}, {77, "EFPI", 2}, {80, "NGS", 1},   {81, "NGP", 4},   {82, "NGW", 1},
    {83, "NGPS", 6}, {84, "NGT", 3},  {85, "NGGC", 8},  {86, "NGPSF", 7}, {90, "ZTIT", 1},
    {91, "ZOTH", 3}, {92, "ZCGF", 2}, {93, "ZHSF", 1},  {94, "ZCPG", 1},  {95, "ZMEG", 1},
    {96, "ZHSS", 1}, {97, "ZHSR", 1}, {98, "ZGRF", 1},
};

int CommandArgCount(const char* name) {
  for (const CommandInfo& c : kCommands) {
    if (std::strcmp(c.name, name) == 0) return c.args;
  }
  return -1;
}

}  // namespace vok::script

#pragma once

#include <array>
#include <string_view>

namespace tastoria {

// One key of the on-screen keyboard picture that the key map covers, with its built-in note.
struct DefaultKey {
    int vk;
    int note;                     // 0: unbound by default
    std::string_view captionUtf8; // the label's text
};

constexpr std::size_t kKeyMapSize = 60;

// The 60 keys in list order, the order of every walk over the map. 56 keys bind the distinct notes
// 36 to 91; F6, F7, F8 and Backspace are unbound.
constexpr std::array<DefaultKey, kKeyMapSize> kDefaultKeys = {{
    {112, 82, "F1"},  {113, 85, "F2"}, {114, 87, "F3"},  {115, 90, "F4"}, {116, 91, "F5"},
    {117, 0, "F6"},   {118, 0, "F7"},  {119, 0, "F8"},   {192, 42, "`"},  {49, 46, "1"},
    {50, 49, "2"},    {51, 51, "3"},   {52, 54, "4"},    {53, 56, "5"},   {54, 58, "6"},
    {55, 61, "7"},    {56, 63, "8"},   {57, 66, "9"},    {48, 68, "0"},   {189, 37, "-"},
    {187, 80, "="},   {9, 81, "Tab"},  {81, 64, "Q"},    {87, 74, "W"},   {69, 43, "E"},
    {82, 65, "R"},    {84, 69, "T"},   {89, 77, "Y"},    {85, 71, "U"},   {73, 50, "I"},
    {79, 60, "O"},    {80, 62, "P"},   {219, 39, "["},   {221, 86, "]"},  {13, 88, "Ent"},
    {20, 84, "Caps"}, {65, 36, "A"},   {83, 67, "S"},    {68, 41, "D"},   {70, 45, "F"},
    {71, 47, "G"},    {72, 48, "H"},   {74, 52, "J"},    {75, 53, "K"},   {76, 55, "L"},
    {186, 44, ";"},   {8, 0, "back"},  {32, 83, "空格"}, {222, 70, "'"},  {220, 89, "\\"},
    {191, 78, "/"},   {190, 75, "."},  {188, 73, ","},   {77, 57, "M"},   {78, 59, "N"},
    {66, 38, "B"},    {86, 72, "V"},   {67, 40, "C"},    {88, 76, "X"},   {90, 79, "Z"},
}};

// List position of the Enter key, drawn by two labels (its own and the lower label 标签68).
constexpr std::size_t kEnterPosition = 34;
constexpr int kVkEnter = 13;

// The definition file that the default map produces (414 bytes): what the score loader applies
// to scores that carry no map of their own.
constexpr std::string_view kDefaultMapText =
    "[jid]\r\n112=82\r\n113=85\r\n114=87\r\n115=90\r\n116=91\r\n192=42\r\n49=46\r\n50=49\r\n"
    "51=51\r\n52=54\r\n53=56\r\n54=58\r\n55=61\r\n56=63\r\n57=66\r\n48=68\r\n189=37\r\n"
    "187=80\r\n9=81\r\n81=64\r\n87=74\r\n69=43\r\n82=65\r\n84=69\r\n89=77\r\n85=71\r\n"
    "73=50\r\n79=60\r\n80=62\r\n219=39\r\n221=86\r\n13=88\r\n20=84\r\n65=36\r\n83=67\r\n"
    "68=41\r\n70=45\r\n71=47\r\n72=48\r\n74=52\r\n75=53\r\n76=55\r\n186=44\r\n32=83\r\n"
    "222=70\r\n220=89\r\n191=78\r\n190=75\r\n188=73\r\n77=57\r\n78=59\r\n66=38\r\n86=72\r\n"
    "67=40\r\n88=76\r\n90=79\r\n";

static_assert(kDefaultKeys[kEnterPosition].vk == kVkEnter);
static_assert(kDefaultMapText.size() == 414);

} // namespace tastoria

#pragma once

#include "text/gbk.h"

#include <cstddef>
#include <random>
#include <string>

namespace tastoria::bench {

// GBK score text of exactly `size` bytes in key-name notation as scores are written: notes,
// rests, chords, runs, line breaks and now and then a control word. The same text every time.
inline std::string scoreSample(std::size_t size) {
    const std::string words[] = {gbk("八"), gbk("左"), gbk("右"), gbk(" 3乐"), gbk("调D*")};
    const std::string notes = "qwertyuiopasdfghjklzxcvbnm1234567890";
    std::mt19937 random(7);
    std::string out;
    while (out.size() < size) {
        const auto pick = random() % 100;
        if (pick < 70) {
            out += notes[random() % notes.size()];
        } else if (pick < 82) {
            out += pick % 2 == 0 ? ' ' : '-';
        } else if (pick < 88) {
            out += "(" + std::string(1, notes[random() % 26]) + notes[random() % 26] + ")";
        } else if (pick < 92) {
            out += "{" + std::string(1, notes[random() % 26]) + notes[random() % 26] + "}";
        } else if (pick < 98) {
            out += "\r\n";
        } else {
            out += words[random() % 5];
        }
    }
    out.resize(size);
    return out;
}

} // namespace tastoria::bench

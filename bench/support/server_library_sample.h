#pragma once

#include "library/score_checksum.h"
#include "server/stores/score_store.h"
#include "text/gbk.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tastoria::bench {

// A published library as a club's has it: Chinese names and nicknames of a few characters, the
// four categories, every score its own checksum. The stored bytes are a stand-in that listing
// never reads, unless bytes gives each score's (from its index and the sample's random source).
inline std::vector<server::NewScore>
publishedLibrary(int count, const std::function<std::string(int, std::mt19937&)>& bytes = {}) {
    const std::vector<std::string> characters = {"小", "星", "欢", "乐", "颂", "月", "光", "曲",
                                                 "梦", "中", "的", "婚", "礼", "天", "空", "之",
                                                 "城", "卡", "农", "雨", "明", "红", "华", "夜"};
    const std::vector<std::string> categories = {"普通单音", "普通和弦", "复杂和弦", "高难欣赏"};
    std::mt19937 random(2026);
    auto word = [&](int most) {
        std::string utf8;
        for (int n = 2 + static_cast<int>(random() % static_cast<unsigned>(most - 1)); n > 0; --n) {
            utf8 += characters[random() % characters.size()];
        }
        return gbk(utf8);
    };
    std::vector<server::NewScore> scores;
    for (int i = 0; i < count; ++i) {
        scores.push_back({{word(10), word(6), gbk(categories[random() % categories.size()]),
                           ScoreChecksum::compute(std::to_string(i))},
                          bytes ? bytes(i, random) : std::string("stored bytes")});
    }
    return scores;
}

} // namespace tastoria::bench

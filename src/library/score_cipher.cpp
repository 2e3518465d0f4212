#include "library/score_cipher.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

namespace tastoria {
namespace {

// The keystream of one call. Index arithmetic wraps at 256 through the uint8_t type.
class Keystream {
public:
    // The key schedule. The password repeats over the 256 key bytes.
    explicit Keystream(std::string_view password) {
        for (std::size_t n = 0; n < m_table.size(); ++n) {
            m_table[n] = static_cast<std::uint8_t>(n);
        }
        // The carried value is one more than the position just swapped with; that extra 1 sets
        // this schedule apart from RC4, and stored files were made with it. An empty password
        // has no byte to repeat: it keys with zero bytes rather than dividing by its length.
        std::uint8_t carried = 0;
        for (std::size_t n = 0; n < m_table.size(); ++n) {
            const auto keyByte = password.empty()
                                     ? std::uint8_t{0}
                                     : static_cast<std::uint8_t>(password[n % password.size()]);
            const auto swapWith = static_cast<std::uint8_t>(carried + m_table[n] + keyByte);
            carried = static_cast<std::uint8_t>(swapWith + 1);
            std::swap(m_table[n], m_table[swapWith]);
        }
    }

    // Combines each byte of data with the next keystream byte by exclusive or.
    void apply(char* data, std::size_t size) {
        // Local copies: the compiler then knows that writing data cannot change them, and keeps
        // the positions in registers instead of reloading them after every byte. The table is
        // held in whole words and the positions in unsigned ints wrapped by a mask: every step
        // loads what the previous one stored, and byte-sized stores and loads make that chain
        // longer (a quarter of the time of the stream here).
        std::array<unsigned, 256> table;
        std::copy(m_table.begin(), m_table.end(), table.begin());
        unsigned firstCarried = m_firstCarried;
        unsigned secondCarried = m_secondCarried;
        for (std::size_t i = 0; i < size; ++i) {
            // Both positions carry one more than they used, so `first` takes only odd values.
            const unsigned first = (firstCarried + 1) & 0xFF;
            firstCarried = (first + 1) & 0xFF;
            const unsigned second = (secondCarried + table[first]) & 0xFF;
            secondCarried = (second + 1) & 0xFF;
            const unsigned a = table[second];
            const unsigned b = table[first];
            table[first] = a;
            table[second] = b;
            data[i] = static_cast<char>(data[i] ^ table[(a + b) & 0xFF]);
        }
        std::copy(table.begin(), table.end(), m_table.begin());
        m_firstCarried = static_cast<std::uint8_t>(firstCarried);
        m_secondCarried = static_cast<std::uint8_t>(secondCarried);
    }

private:
    std::array<std::uint8_t, 256> m_table{};
    std::uint8_t m_firstCarried = 0;
    std::uint8_t m_secondCarried = 0;
};

constexpr std::uint8_t kNotADigit = 0xFF;

constexpr std::array<std::uint8_t, 256> makeDigitValues() {
    std::array<std::uint8_t, 256> values{};
    for (std::size_t c = 0; c < values.size(); ++c) {
        values[c] = kNotADigit;
    }
    for (std::uint8_t d = 0; d < 10; ++d) {
        values['0' + d] = d;
    }
    for (std::uint8_t d = 0; d < 6; ++d) {
        values['A' + d] = static_cast<std::uint8_t>(10 + d);
        values['a' + d] = static_cast<std::uint8_t>(10 + d);
    }
    return values;
}

constexpr std::array<std::uint8_t, 256> kDigitValues = makeDigitValues();

constexpr char kUpperDigits[] = "0123456789ABCDEF";

// A piece of one or two characters, given as digit values, read like a number in text: leading
// hexadecimal digits count, reading stops at the first other character. A lone last piece has
// kNotADigit as its second digit.
constexpr std::uint8_t pieceValue(std::uint8_t firstDigit, std::uint8_t secondDigit) {
    if (firstDigit == kNotADigit) {
        return 0;
    }
    if (secondDigit == kNotADigit) {
        return firstDigit;
    }
    return static_cast<std::uint8_t>(firstDigit << 4 | secondDigit);
}

// Work goes through small buffers on the stack, so each output byte is written once and no
// temporary as large as the input is needed.
constexpr std::size_t kChunkSize = 4096;

// Reads the pieces of an enciphered text in order, as byte values before the keystream is
// taken off. Never reads outside the text.
class PieceReader {
public:
    explicit PieceReader(std::string_view enciphered)
        : m_in(reinterpret_cast<const unsigned char*>(enciphered.data())),
          m_end(m_in + enciphered.size()) {}

    // Writes up to `capacity` values to out; returns how many. Zero means the text is used up.
    std::size_t read(char* out, std::size_t capacity) {
        std::size_t count = 0;
        while (count < capacity) {
            // What the cipher writes: a digit pair and its comma.
            if (m_end - m_in >= 3 && m_in[2] == ',') {
                const std::uint8_t high = kDigitValues[m_in[0]];
                const std::uint8_t low = kDigitValues[m_in[1]];
                if ((high | low) <= 0x0F) {
                    out[count++] = static_cast<char>(high << 4 | low);
                    m_in += 3;
                    continue;
                }
            }
            // Anything else: one piece at a time, commas wherever they stand.
            skipCommas();
            if (m_in == m_end) {
                break;
            }
            const std::uint8_t first = kDigitValues[*m_in++];
            skipCommas();
            const std::uint8_t second = m_in == m_end ? kNotADigit : kDigitValues[*m_in++];
            out[count++] = static_cast<char>(pieceValue(first, second));
        }
        return count;
    }

private:
    void skipCommas() {
        while (m_in != m_end && *m_in == ',') {
            ++m_in;
        }
    }

    const unsigned char* m_in;
    const unsigned char* m_end;
};

// Takes values read from an enciphered text off the keystream and adds them to the plain text.
// False once the plain text has ended, before its first zero byte.
bool addPlain(Keystream& keystream, char* values, std::size_t count, std::string& plain) {
    keystream.apply(values, count);
    const std::string_view chunk(values, count);
    const std::size_t zero = chunk.find('\0');
    plain.append(chunk.substr(0, zero));
    return zero == std::string_view::npos;
}

// Reads the pieces of a large enciphered text on a second thread, a stretch ahead of the
// keystream that takes them on the calling thread. The keystream goes one byte after another
// and cannot be split; reading the pieces is about a third of the work, and this way it takes
// none of the caller's time. The reader does exactly what it would do on the caller's thread,
// in the same order; it stops early when told to.
class PiecesReadAhead {
public:
    explicit PiecesReadAhead(std::string_view enciphered)
        : m_pieces(enciphered), m_capacity(enciphered.size() / 2 + 1),
          m_values(new char[m_capacity]), m_thread([this] { readAll(); }) {}

    ~PiecesReadAhead() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_thread.join();
    }

    PiecesReadAhead(const PiecesReadAhead&) = delete;
    PiecesReadAhead& operator=(const PiecesReadAhead&) = delete;

    // The values from index `from` on, once some are read; none when the text is used up.
    std::span<char> readyFrom(std::size_t from) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ready > from || m_finished; });
        return {m_values.get() + from, m_ready - from};
    }

private:
    // A lone last character is a piece by itself: a text of n characters has at most
    // (n + 1) / 2 pieces, so the values never outgrow m_capacity.
    void readAll() {
        constexpr std::size_t kStretch = std::size_t{64} << 10;
        std::size_t ready = 0;
        bool finished = false;
        while (!finished) {
            const std::size_t count =
                m_pieces.read(m_values.get() + ready, std::min(kStretch, m_capacity - ready));
            ready += count;
            std::lock_guard lock(m_mutex);
            m_ready = ready;
            m_finished = finished = count == 0 || m_stop;
            m_changed.notify_one();
        }
    }

    PieceReader m_pieces;
    const std::size_t m_capacity;
    const std::unique_ptr<char[]> m_values;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_ready = 0; // guarded by m_mutex
    bool m_finished = false; // guarded by m_mutex
    bool m_stop = false;     // guarded by m_mutex
    std::thread m_thread;    // last: it starts once everything else is made
};

// Below this many characters a second thread costs more than it saves.
constexpr std::size_t kWorthAThread = std::size_t{1} << 20;

void decipherInOneThread(std::string_view enciphered, Keystream& keystream, std::string& plain) {
    PieceReader pieces(enciphered);
    std::array<char, kChunkSize> values;
    while (const std::size_t count = pieces.read(values.data(), values.size())) {
        if (!addPlain(keystream, values.data(), count, plain)) {
            break;
        }
    }
}

void decipherReadingAhead(std::string_view enciphered, Keystream& keystream, std::string& plain) {
    PiecesReadAhead pieces(enciphered);
    std::size_t taken = 0;
    for (std::span<char> values = pieces.readyFrom(0); !values.empty();
         values = pieces.readyFrom(taken)) {
        if (!addPlain(keystream, values.data(), values.size(), plain)) {
            break;
        }
        taken += values.size();
    }
}

} // namespace

std::string ScoreCipher::encipher(std::string_view text, std::string_view password) {
    Keystream keystream(password);
    std::string enciphered;
    enciphered.reserve(text.size() * 3);
    std::array<char, kChunkSize> bytes;
    std::array<char, 3 * kChunkSize> hex;
    hex.fill(',');
    for (std::size_t offset = 0; offset < text.size(); offset += kChunkSize) {
        const std::size_t count = std::min(kChunkSize, text.size() - offset);
        std::copy_n(text.data() + offset, count, bytes.data());
        keystream.apply(bytes.data(), count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto byte = static_cast<std::uint8_t>(bytes[i]);
            hex[3 * i] = kUpperDigits[byte >> 4];
            hex[3 * i + 1] = kUpperDigits[byte & 0x0F];
        }
        enciphered.append(hex.data(), 3 * count);
    }
    return enciphered;
}

std::string ScoreCipher::decipher(std::string_view enciphered, std::string_view password) {
    Keystream keystream(password);
    std::string plain;
    plain.reserve(enciphered.size() / 3 + 1);
    if (enciphered.size() < kWorthAThread) {
        decipherInOneThread(enciphered, keystream, plain);
        return plain;
    }
    try {
        decipherReadingAhead(enciphered, keystream, plain);
    } catch (const std::system_error&) {
        // No second thread to be had: nothing was taken from the keystream yet.
        decipherInOneThread(enciphered, keystream, plain);
    }
    return plain;
}

} // namespace tastoria

#include "sound/short_message_shape.h"

#include "sound/midi_backend.h"

namespace tastoria {

int shortMessageLength(std::uint8_t status) {
    if (status < 0x80) {
        return 0;
    }
    if (status < 0xF0) {
        int kind = status & 0xF0;
        return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
    }
    switch (status) {
    case 0xF1: // time code quarter frame
    case 0xF3: // song select
        return 2;
    case 0xF2: // song position
        return 3;
    case 0xF6: // tune request
        return 1;
    case 0xF0:
    case 0xF4:
    case 0xF5:
    case 0xF7:
    case 0xF9:
    case 0xFD:
        return 0;
    default: // real-time messages F8, FA, FB, FC, FE, FF
        return 1;
    }
}

bool isWellFormedShortMessage(std::uint32_t packed) {
    ShortMessage message = unpackShortMessage(packed);
    int length = shortMessageLength(message.status);
    if (length == 0) {
        return false;
    }
    return (length < 2 || message.data1 < 0x80) && (length < 3 || message.data2 < 0x80);
}

} // namespace tastoria

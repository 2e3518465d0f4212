/*
 * Drives MidiOut against FakeDevices, a device set that can fail chosen name queries, chosen opens
 * or every send. It remembers the last id opened and lets each backend it hands out record into
 * one shared MidiRecording, which the fixture reads back. The tests pin down how note and program
 * calls pack their bytes, that open position 0 means device id -1 whatever listDevices returned,
 * and that failures come back as false. A last test runs RecordingDeviceSet, whose devices all
 * share one recording.
 */
#include "sound/midi_out.h"

#include "sound/recording_backend.h"
#include "text/gbk.h"

#include <gtest/gtest.h>
#include <set>

namespace tastoria {
namespace {

// Devices whose name queries or sends can be made to fail; records which id was opened.
class FakeDevices : public MidiDeviceSet {
public:
    int count = 3;
    std::set<int> failingQueries;
    std::set<int> failingOpens;
    bool refuseSends = false;
    // -100 is no device id, so it shows that no open was tried yet.
    int lastOpened = -100;
    std::shared_ptr<MidiRecording> recording = std::make_shared<MidiRecording>();

    int deviceCount() override { return count; }
    std::optional<std::string> deviceName(int id) override {
        if (failingQueries.count(id)) {
            return std::nullopt;
        }
        return id == -1 ? "mapper" : "dev" + std::to_string(id);
    }
    std::unique_ptr<MidiBackend> openDevice(int id) override {
        // Recorded before the failure check, so a failed open still shows which id was asked for.
        lastOpened = id;
        if (failingOpens.count(id)) {
            return nullptr;
        }
        struct Backend : MidiBackend {
            // Not owned: the backend reaches back into the FakeDevices that made it for
            // refuseSends and the recording.
            FakeDevices* owner;
            explicit Backend(FakeDevices* o) : owner(o) {}
            bool sendShortMessage(std::uint32_t packed) override {
                if (owner->refuseSends) {
                    return false;
                }
                owner->recording->append(packed);
                return true;
            }
        };
        return std::make_unique<Backend>(this);
    }
};

class MidiOutTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeDevices> devices = std::make_shared<FakeDevices>();
    // Declared after devices because members are built in declaration order and MidiOut takes the
    // set at construction.
    MidiOut midi{devices};

    std::vector<std::uint32_t> sent() const { return devices->recording->packedMessages(); }
};

TEST_F(MidiOutTest, NothingIsSentBeforeOpenOrAfterClose) {
    EXPECT_FALSE(midi.noteOn(60));
    ASSERT_TRUE(midi.open(0));
    EXPECT_TRUE(midi.noteOn(60));
    midi.close();
    midi.close(); // closing twice is harmless
    EXPECT_FALSE(midi.noteOn(60));
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(MidiOutTest, NotePackingVelocityAndChannelRules) {
    ASSERT_TRUE(midi.open(0));
    struct Case {
        bool on;
        int note;
        std::optional<int> velocity;
        std::optional<int> channel;
        std::uint32_t packed;
    } cases[] = {
        {true, 60, 200, {}, 0x007F3C90},  // velocity above 127 → 127
        {true, 60, {}, {}, 0x007F3C90},   // absent → 127
        {true, 60, 5, {}, 0x00053C90},    // no lower clamp
        {true, 60, 64, 10, 0x00403C99},   // channel 10 → nibble 9
        {true, 60, 64, 16, 0x00403C90},   // channel 16 → first channel
        {true, 60, 64, 0, 0x00403C90},
        {true, 60, 64, -3, 0x00403C90},
        {true, 60, 64, 1, 0x00403C90},
        {true, 60, 64, 15, 0x00403C9E},
        {false, 72, 66, {}, 0x00424880},
        {false, 72, {}, {}, 0x007F4880},
        // unmasked: a note above 127 spills into the velocity byte
        {true, 300, 10, {}, 0x000B2C90},
        // a negative velocity borrows from the higher bytes
        {true, 60, -2, {}, 0xFFFE3C90},
    };
    // Clearing first leaves exactly one message per case. Example: note on 60, velocity 64,
    // channel 10 packs as 0x90|9, 0x3C<<8, 0x40<<16 = 0x00403C99. Channels 1 to 15 give nibbles 0
    // to 14, and any other value gives the first channel.
    for (const Case& c : cases) {
        devices->recording->clear();
        bool ok = c.on ? midi.noteOn(c.note, c.velocity, c.channel)
                       : midi.noteOff(c.note, c.velocity, c.channel);
        EXPECT_TRUE(ok);
        ASSERT_EQ(sent().size(), 1u);
        EXPECT_EQ(sent()[0], c.packed) << std::hex << c.packed;
    }
}

TEST_F(MidiOutTest, SelectProgramSendsBankSelectThenProgramChange) {
    ASSERT_TRUE(midi.open(0));
    EXPECT_TRUE(midi.selectProgram(5));
    EXPECT_TRUE(midi.selectProgram(19, 3));
    // Each program costs a bank select (0xB0) and then a program change with the program in the
    // second byte. With channel 3 the program change carries nibble 2 (0x13C2) while the bank
    // select stays 0xB0.
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{0xB0, 0x5C0, 0xB0, 0x13C2}));
}

TEST_F(MidiOutTest, FailedBankSelectSkipsTheProgramChange) {
    ASSERT_TRUE(midi.open(0));
    devices->refuseSends = true;
    EXPECT_FALSE(midi.selectProgram(5));
    EXPECT_FALSE(midi.noteOn(60));
}

TEST_F(MidiOutTest, OpenTakesPositionMinusOne) {
    EXPECT_TRUE(midi.open(0));
    EXPECT_EQ(devices->lastOpened, -1); // the mapper, whatever the list shows
    EXPECT_TRUE(midi.open(2));
    EXPECT_EQ(devices->lastOpened, 1);
    devices->failingOpens = {2};
    // Position 3 asks for id 2, whose open fails.
    EXPECT_FALSE(midi.open(3));
    EXPECT_FALSE(midi.isOpen()); // the previous device was closed first
}

TEST_F(MidiOutTest, ListDevicesSkipsFailedQueries) {
    std::vector<std::string> names{"stale"};
    // The stale entry is replaced, and the count covers the mapper plus the three devices.
    EXPECT_EQ(midi.listDevices(names), 4);
    EXPECT_EQ(names, (std::vector<std::string>{"mapper", "dev0", "dev1", "dev2"}));
    devices->failingQueries = {-1, 1};
    // Names whose query fails are dropped, not left empty, so list positions stop lining up with
    // open positions.
    EXPECT_EQ(midi.listDevices(names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"dev0", "dev2"}));
    // Position 0 still opens the mapper although the list now starts with device 0.
    midi.open(0);
    EXPECT_EQ(devices->lastOpened, -1);
}

TEST_F(MidiOutTest, InstrumentAndPercussionTables) {
    std::vector<InstrumentEntry> entries;
    // Entries carry a program number, an English name and a GBK display name. A list index need
    // not equal its number, as index 19 holding 29 shows.
    ASSERT_EQ(midi.listInstruments(entries), 128);
    EXPECT_EQ(entries[0], (InstrumentEntry{0, "GrandPiano", gbk("平台钢琴")}));
    EXPECT_EQ(entries[1].englishName, "BrightPiano"); // trailing space adds no word
    EXPECT_EQ(entries[10].englishName, "Music");       // "Music Box": words after the third dropped
    EXPECT_EQ(entries[19], (InstrumentEntry{29, "ChurchOrgan", gbk("教堂风琴")}));
    EXPECT_EQ(entries[79].displayName, gbk("陶笛"));
    EXPECT_EQ(entries[126], (InstrumentEntry{125, "Applause", gbk("拍手")}));
    EXPECT_EQ(entries[127], (InstrumentEntry{126, "GunShot", gbk("枪声")}));
    for (int kind : {0, 2, -1}) {
        EXPECT_EQ(midi.listInstruments(entries, kind), 128);
    }

    // Kind 1 gives the percussion keys, numbered 35 to 81 in order.
    ASSERT_EQ(midi.listInstruments(entries, 1), 47);
    EXPECT_EQ(entries.front(), (InstrumentEntry{35, "AcousticBassDrum", gbk("低音合成鼓")}));
    EXPECT_EQ(entries.back(), (InstrumentEntry{81, "OpenTriangle", gbk("空心三角铁")}));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].number, 35 + static_cast<int>(i));
    }
}

TEST(RecordingDeviceSet, EveryDeviceRecordsIntoOneRecording) {
    auto recording = std::make_shared<MidiRecording>();
    MidiOut midi(std::make_shared<RecordingDeviceSet>(recording, nullptr));
    ASSERT_TRUE(midi.open(0));
    midi.noteOn(60, 100);
    ASSERT_TRUE(midi.open(1));
    midi.noteOff(60, 100);
    // 0x64 is velocity 100; the devices at both positions sent into the same recording.
    EXPECT_EQ(recording->packedMessages(), (std::vector<std::uint32_t>{0x00643C90, 0x00643C80}));
    EXPECT_FALSE(midi.open(5));
}

} // namespace
} // namespace tastoria

// The virtual remote's receiver, read by the program's own poll, and the
// handset's layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avertv32/VirtualReceiver.h"
#include "avertv32/VirtualRemoteLayout.h"
#include "remote/ReceiverPoll.h"

using namespace telvo::remote;

namespace {

constexpr ButtonIndex VolumePlus = 27;
constexpr ButtonIndex Less = 25;  // "<", plain code 0

// The virtual receiver behind the program's receiver port, exporting the
// entry points of the interface it presents.
class VirtualLibrary : public ReceiverLibraryPort {
public:
    explicit VirtualLibrary(bool plainCodes) : Receiver(plainCodes) {}
    bool LoadReceiverLibrary(const char*) override { return true; }
    // A ready-flag receiver offers all four entry points, a plain one just the second;
    // BindReceiver settles ReceiverMode from this.
    ReceiverEntryPoints Resolved() const override {
        const bool readyFlag = !Receiver.PlainCodes();
        return {readyFlag, true, readyFlag, readyFlag};
    }
    std::int32_t IsRemoteDataReady() override { return Receiver.IsRemoteDataReady(); }
    std::int32_t GetRemoteData() override { return Receiver.GetRemoteData(); }
    // Empty because GetRemoteData itself marks a code as read.
    void SetRemoteFlag(std::int32_t) override {}

    VirtualReceiver Receiver;
};

// Members are built in declaration order, so library and pressed exist before poll, whose callback
// writes to pressed; BindReceiver runs last, in the constructor body. The callback captures this,
// so a Program must stay where it was built.
struct Program {
    explicit Program(bool plainCodes) : library(plainCodes) { poll.BindReceiver(); }
    // Runs ticks; the buttons that they pressed, by name (a code that names
    // no button does nothing).
    std::vector<std::string> Ticks(int count) {
        pressed.clear();
        for (int tick = 0; tick < count; ++tick) poll.Button1Click(false);
        return pressed;
    }
    VirtualLibrary library;
    std::vector<std::string> pressed;
    ReceiverPoll poll{library, [this](std::uint8_t code, ReceiverInterface mode) {
                          // The interfaces number the buttons differently (Volume + is 0x8E in
                          // one, 0x58 in the other), so the mode selects the table.
                          const ButtonIndex button = mode == ReceiverInterface::ReadyFlag ? MapCodeReadyFlag(code) : MapCodePlain(code);
                          if (button < ButtonCount) pressed.push_back(ButtonName(button));
                      }};
};

using Names = std::vector<std::string>;

TEST(VirtualReceiver, ReadyFlagHeldButtonRepeatsAsTheProgramsFilterAllows) {
    Program program(false);
    ASSERT_EQ(program.poll.ReceiverMode, ReceiverInterface::ReadyFlag);
    EXPECT_EQ(program.Ticks(2), Names{});
    program.library.Receiver.Press(VolumePlus);
    // Accepted on the first tick, swallowed on three, then on every tick.
    EXPECT_EQ(program.Ticks(6), Names(3, "Volume +"));
    // GetRemoteData would still return the last code after release; the ready flag, now 0, shows
    // that nothing is waiting.
    program.library.Receiver.Release();
    EXPECT_EQ(program.Ticks(2), Names{});
    EXPECT_EQ(program.poll.LastCode, 0);
}

TEST(VirtualReceiver, PressShorterThanATickIsReadOnce) {
    for (bool plain : {false, true}) {
        Program program(plain);
        program.Ticks(1);
        program.library.Receiver.Press(VolumePlus);
        // Release clears the held button but not the unread one, so HasCode stays true. The first
        // of the three ticks reads and clears it; the other two find the flag at 0 or the plain
        // idle value.
        program.library.Receiver.Release();
        EXPECT_TRUE(program.library.Receiver.HasCode());
        EXPECT_EQ(program.Ticks(3), Names{"Volume +"}) << plain;
        EXPECT_FALSE(program.library.Receiver.HasCode());
    }
}

TEST(VirtualReceiver, PlainSecondPressOfTheSameButtonCountsAgain) {
    Program program(true);
    ASSERT_EQ(program.poll.ReceiverMode, ReceiverInterface::Plain);
    // The idle value read at the first tick names no button, and "<" (code
    // 0) is then not taken for the program's start value.
    EXPECT_EQ(program.Ticks(1), Names{});
    for (int press = 0; press < 2; ++press) {
        program.library.Receiver.Press(Less);
        // Four reads return the same 0 but give one name: a plain code counts when it differs from
        // the last. The 0xFF read after release becomes LastCode, so the second round's 0 counts
        // again.
        EXPECT_EQ(program.Ticks(4), Names{"<"});
        program.library.Receiver.Release();
        EXPECT_EQ(program.Ticks(2), Names{});
        EXPECT_EQ(program.poll.LastCode, VirtualReceiver::PlainIdleValue);
    }
}

TEST(VirtualReceiver, ValuesWhileHeldAndAfterRelease) {
    VirtualReceiver readyFlag(false);
    EXPECT_EQ(readyFlag.IsRemoteDataReady(), 0);
    EXPECT_EQ(readyFlag.GetRemoteData(), 0);  // nothing pressed yet
    readyFlag.Press(VolumePlus);
    const std::int32_t first = readyFlag.GetRemoteData();
    // The first press flips toggle_ from 0 to 0x40, so first is 0x8E | 0x40 = 0xCE. The second
    // press below flips it back and yields 0x8E.
    EXPECT_EQ(first & ~VirtualReceiver::ToggleBit, 0x8E);
    EXPECT_EQ(readyFlag.GetRemoteData(), first);  // held: the same value
    readyFlag.Release();
    EXPECT_EQ(readyFlag.IsRemoteDataReady(), 0);
    EXPECT_EQ(readyFlag.GetRemoteData(), first);  // the receiver keeps its last reading
    readyFlag.Press(VolumePlus);
    EXPECT_EQ(readyFlag.GetRemoteData(), first ^ VirtualReceiver::ToggleBit);  // a new press

    VirtualReceiver plain(true);
    EXPECT_EQ(plain.GetRemoteData(), VirtualReceiver::PlainIdleValue);
    EXPECT_EQ(MapCodePlain(VirtualReceiver::PlainIdleValue), NoButton);
    plain.Press(VolumePlus);
    EXPECT_EQ(plain.GetRemoteData(), 0x58);
    // The read above consumed the press, so the idle value follows. Without that read, the next
    // one would still return 0x58.
    plain.Release();
    EXPECT_EQ(plain.GetRemoteData(), VirtualReceiver::PlainIdleValue);
}

TEST(VirtualReceiver, EveryButtonSendsItsCatalogueCodeAndPlainLacksFive) {
    for (int index = 0; index < ButtonCount; ++index) {
        const auto button = static_cast<ButtonIndex>(index);
        VirtualReceiver readyFlag(false);
        readyFlag.Press(button);
        // 0xBF clears bit 6, which the first press of a new receiver has set, so the lookup gets
        // the code without its toggle.
        EXPECT_EQ(MapCodeReadyFlag(static_cast<std::uint32_t>(readyFlag.GetRemoteData()) & 0xBF), button);

        VirtualReceiver plain(true);
        // A negative PlainCode marks a button without one; 0 is valid, being the code of "<".
        const bool hasPlainCode = ButtonCatalogue[button].PlainCode >= 0;
        EXPECT_EQ(plain.CanPress(button), hasPlainCode) << ButtonName(button);
        // A refused press changes nothing, so the read below gives 0xFF, which maps to NoButton.
        plain.Press(button);
        EXPECT_EQ(plain.HasCode(), hasPlainCode);
        EXPECT_EQ(MapCodePlain(static_cast<std::uint32_t>(plain.GetRemoteData())), hasPlainCode ? button : NoButton);
    }
    VirtualReceiver receiver(false);
    // The range check refuses this even in ready-flag mode, before ButtonCatalogue is indexed.
    receiver.Press(NoButton);
    EXPECT_FALSE(receiver.HasCode());
}

TEST(VirtualRemoteLayout, ButtonsLieApartOnTheBodyAndAreFoundAtTheirCentres) {
    const VirtualRemoteRect others[] = {VirtualRemoteLamp, VirtualRemoteTitle, VirtualRemotePlainSwitch,
                                        VirtualRemoteStatusLine};
    auto overlap = [](const VirtualRemoteRect& a, const VirtualRemoteRect& b) {
        // Strict comparisons let rectangles share an edge, matching Contains, which leaves out
        // Right and Bottom.
        return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    };
    for (int index = 0; index < ButtonCount; ++index) {
        const VirtualRemoteRect& rect = VirtualRemoteButtons[index].Rect;
        SCOPED_TRACE(ButtonName(static_cast<ButtonIndex>(index)));
        // Inside the body, clear of its rounded corners; room below for the
        // 2 pixels that a pressed button sinks.
        EXPECT_GE(rect.Left, VirtualRemoteCornerRadius / 2);
        // The limit is 220 - 9 = 211; the right-hand column, rocker and colour button end at 206.
        EXPECT_LE(rect.Right, VirtualRemoteWidth - VirtualRemoteCornerRadius / 2);
        EXPECT_GE(rect.Top, VirtualRemoteCornerRadius);
        EXPECT_LE(rect.Bottom + 2, VirtualRemoteHeight - VirtualRemoteCornerRadius);
        EXPECT_GE(rect.Right - rect.Left, 40);
        // The colour buttons are the tightest case, at 404 - 386 = 18 high.
        EXPECT_GE(rect.Bottom - rect.Top, 18);
        // The lookup returns the first match, so this also fails if an earlier button covers the
        // centre.
        EXPECT_EQ(VirtualRemoteButtonAt(rect.CentreX(), rect.CentreY()), index);
        for (int other = index + 1; other < ButtonCount; ++other)
            EXPECT_FALSE(overlap(rect, VirtualRemoteButtons[other].Rect)) << ButtonName(static_cast<ButtonIndex>(other));
        for (const VirtualRemoteRect& part : others) EXPECT_FALSE(overlap(rect, part));
    }
    // (110, 5) lies above the lamp, whose top is 12, and the first button row at 46.
    EXPECT_EQ(VirtualRemoteButtonAt(VirtualRemoteWidth / 2, 5), NoButton);
}

}  // namespace

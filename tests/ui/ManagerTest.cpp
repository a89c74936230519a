// The subscriber manager and its built-in subscribers: registration order, swap-to-front, the game
// subscriber's commands and variables, the sound commands and the screens movies make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/Gaud.h"
#include "core/Locale.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "tests/ui/ScreenMovie.h"
#include "ui/ZifScreenSubscriber.h"
#include "ui/ZifSubscriberManager.h"
#include "uiruntime/ZifStreamSupport.h"

namespace {

using L = std::vector<std::string>;

// The result is a std::string, so nothing refers to the local five-character buffer after the
// return.
std::string SignatureAt(ZifSubscriberManager* m, int32_t i) {
    char t[5];
    return ZifSignatureText(m->GetAt(i)->GetSignature(), t);
}

// Reads by index, because a lookup by name swaps the found subscriber to the front and would
// change the very order being listed.
L Signatures(ZifSubscriberManager* m) {
    L out;
    for (int32_t i = 0; i < m->GetCount(); ++i) out.push_back(SignatureAt(m, i));
    return out;
}

using Manager = ZifRuntimeTest;

TEST_F(Manager, RegistersTheElevenInOrderAndSwapsAFoundOneToTheFront) {
    ZifSubscriberManager* m = ZifSubscriberManager::GetManager();
    // The eleven built-in subscribers, then the screens the component manager binds, in its order.
    const auto firstFourteen = [&] {
        // With fewer than fourteen subscribers the whole list is returned, so a failure prints
        // what is there instead of running an iterator past the end.
        const L all = Signatures(m);
        return all.size() < 14 ? all : L(all.begin(), all.begin() + 14);
    };
    EXPECT_EQ(firstFourteen(), (L{"game", "sond", "scre", "isfx", "sfx2", "size", "grad", "tlgo", "thmb", "sreg", "tick",
                                "titl", "MMnu", "hsel"}));
    EXPECT_EQ(Signatures(m).back(), "shts");  // the HUD's manager binds the in-round screens after
    // Neither a text shorter than a signature nor an empty one matches, and neither lookup may
    // disturb the order: the swapped list below still differs from the first in one exchange only.
    EXPECT_EQ(m->GetZifSubscriber("gra"), nullptr);
    EXPECT_EQ(m->GetZifSubscriber(""), nullptr);
    // The first four characters select the subscriber and the rest is ignored, so "grad_x" finds
    // "grad".
    ASSERT_NE(m->GetZifSubscriber("grad_x"), nullptr);
    // A swap, not a rotation: "grad" goes from index 6 to 0, "game" takes index 6, and those
    // between keep their places.
    EXPECT_EQ(firstFourteen(), (L{"grad", "sond", "scre", "isfx", "sfx2", "size", "game", "tlgo", "thmb", "sreg", "tick",
                                "titl", "MMnu", "hsel"}));
    // Of two subscribers with one signature the earlier answers.
    ZifSoundSubscriber second;
    // The newcomer shares its signature with the built-in one. It is a local object, so it must be
    // removed again before this test returns, or the manager would be left with the address of a
    // dead object.
    m->AddZifSubscriber(&second);
    EXPECT_EQ(m->GetZifSubscriber("sond"), &m->mSound);
    EXPECT_EQ(m->GetAt(0), &m->mSound);
    m->RemoveZifSubscriber(&second);
    // What each answers about the render switch.
    const struct {
        const char* name;
        bool renderSwitch;
    } cases[] = {{"game", true}, {"isfx", true}, {"sfx2", false}, {"size", false}, {"grad", false},
                 {"tlgo", false}, {"thmb", false}, {"sreg", false}, {"tick", false}};
    // Looked up by name because each successful lookup reorders the list, so an index would not
    // stay valid from one case to the next.
    for (const auto& c : cases) EXPECT_EQ(m->GetZifSubscriber(c.name)->NeedRenderSwitch(), c.renderSwitch) << c.name;
}

TEST_F(Manager, GameVariablesAnswerPlatformLanguageAndLocalisedKeys) {
    // The language is global state shared with other tests, so it is saved here and put back once
    // the codes are checked.
    const Locale_Language_e saved = Locale_GetLanguage();
    const struct {
        int32_t language;
        const char* code;
    } langs[] = {{0, "en"}, {1, "fr"}, {2, "sv"}, {3, "de"}};
    ZifExternValue v;
    for (const auto& l : langs) {
        Locale_SetLanguage(static_cast<Locale_Language_e>(l.language));
        ASSERT_EQ(zifGetExternVariable("game_LANG", &v), 1);
        EXPECT_EQ(v.kind, kZifExternText);
        EXPECT_STREQ(v.text, l.code) << l.language;
    }
    Locale_SetLanguage(saved);
    ASSERT_EQ(zifGetExternVariable("game_platform", &v), 1);
    EXPECT_STREQ(v.text, "GC");
    // An unknown key still counts as answered: the call returns 1 and the text is the name without
    // its "game_" prefix.
    ASSERT_EQ(zifGetExternVariable("game_NoSuchKey", &v), 1);
    EXPECT_STREQ(v.text, "NoSuchKey") << "a key without text reads as itself";
}

TEST_F(Manager, LoadMovieDropsTheExtensionAndSetsTheNotifierFromFieldFour) {
    ZifStreamSupport* s = GetZifStreamSupport();
    ASSERT_NE(s, nullptr);
    // Walks the chain to its end and keeps the last load action, so after a second command it
    // yields the newer load and not the first one still queued.
    auto lastLoad = [s]() -> ZifStreamAction* {
        ZifStreamAction* last = nullptr;
        for (ZifStreamAction* a = s->mFirst.get(); a != nullptr; a = a->next.get())
            if (a->kind == kZifActionLoad) last = a;
        return last;
    };
    // The fields are target, movie, text and function, split at commas. "Menu.swf" is stored in
    // lower case without its extension, as "menu".
    zifCommand("game_loadMovie", "_level0.box,Menu.swf");
    ZifStreamAction* a = lastLoad();
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "menu");
    EXPECT_STREQ(a->target, "_level0.box");
    EXPECT_EQ(a->notifier.scriptFlag, 0) << "no fourth field: no notifier";

    // The command name is matched without regard to case. The function from field four and the
    // text from field three share one buffer, the text starting at kZifNotifierTextAt.
    zifCommand("game_LOADMOVIE", "_level0.pane,Pane.swf,second text,OnLoaded");
    a = lastLoad();
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "pane");
    EXPECT_EQ(a->notifier.scriptFlag, 2);
    EXPECT_STREQ(a->notifier.function, "OnLoaded");
    EXPECT_STREQ(a->notifier.function + kZifNotifierTextAt, "second text");

    // Names are compared without regard to case. Unknown names such as "Slot9", and the empty
    // name, fall back to slot 4, the same as "SlotDefault".
    const struct {
        const char* name;
        int32_t slot;
    } slots[] = {{"SlotDefault", 4}, {"slotcs", 5}, {"Slot3", 3}, {"SlotChar2", 14}, {"SlotLoad", 7}, {"Slot9", 4}, {"", 4}};
    for (const auto& c : slots) EXPECT_EQ(ZifGameSubscriber::SlotOfName(c.name), c.slot) << c.name;
}

TEST_F(Manager, SoundCommandsTakeDecimalNumbersOnly) {
    {
        GaudLog gaud;
        zifCommand("sond_s105", "");
        EXPECT_EQ(gaud.Calls(), std::vector<std::string>{"Gaud_PlayUISound 105"});
    }
    DiagCapture diag;
    // Cleared first, so that the 1 read after "sond_m" can only come from that command.
    gbEnableStreaming = 0;
    zifCommand("sond_x12", "");
    zifCommand("sond_", "");
    EXPECT_EQ(diag.lines().size(), 0u) << "other letters and an empty text are ignored quietly";
    zifCommand("sond_m", "");
    EXPECT_EQ(gbEnableStreaming, 1);
    // No digits, a trailing letter, a sign, and two numbers too large for 32 bits. 4294967401 is
    // 2^32 + 105, so a parser that wrapped would play sound 105 instead of refusing it.
    const char* refused[] = {"sond_s", "sond_s12x", "sond_s-5", "sond_s4294967401", "sond_s99999999999"};
    for (const char* c : refused) {
        diag.clear();
        zifCommand(c, "");
        EXPECT_EQ(diag.lines().size(), 1u) << c;
    }
}

// ---- With the screen movie ------------------------------------------------------------------------------

class ManagerMovie : public ScreenMovieTest {
protected:
    // These lines go into the movie's root script, so the commands run while the fixture loads the
    // movie, before a test body starts.
    std::string rootActions() const override {
        // The movie makes its own screen twice and declares a timed-call target.
        return "      geturl \"FSCommand:scre_AddScreen\" \"mine\"\n"
               "      geturl \"FSCommand:scre_addscreen\" \"mine\"\n"
               "      geturl \"FSCommand:scre_AddScreen\" \"ab\"\n"
               "      function Later\n        push \"Later\"\n        trace\n      end\n"
               "      function Sooner\n        push \"Sooner\"\n        trace\n      end\n";
    }
    // The capture has to exist before the base SetUp, because the movie's refused command runs in
    // there. The lines are copied out since the capture ends with this function.
    void SetUp() override {
        DiagCapture diag;
        ScreenMovieTest::SetUp();
        refusals = diag.lines();
    }
    // Clears the traces first, so the result holds what this one update traced and nothing from
    // earlier commands.
    L Frame() {
        traces.clear();
        ZIF_vUpdate(20);
        return traces;
    }
    L refusals;
};

TEST_F(ManagerMovie, AddScreenMakesOnePlainScreenThatItsCloseSequenceDestroys) {
    ZifSubscriberManager* m = ZifSubscriberManager::GetManager();
    // The two commands that name "mine" differ in case, yet both reach the same handler, and the
    // second finds the signature taken.
    ASSERT_EQ(m->mScreenManager.mScreens.count, 1) << "twice with one signature: one screen";
    ASSERT_EQ(refusals.size(), 1u) << "a two-character signature is refused";
    ZifScreenSubscriber* mine = m->mScreenManager.mScreens[0];
    EXPECT_EQ(m->GetZifSubscriber("mine"), mine);
    EXPECT_EQ(mine->mState, ZifScreenSubscriber::kClosed);

    zifCommand("mine_Show", "");
    EXPECT_EQ(Frame(), (L{"OpenScreen mine"}));
    // The test itself writes this variable after the opening trace and again after the closing
    // one. The first write is followed by the open state, the second by the CloseScreen call.
    zifSetExternVariable("mine_ac", "1");
    Frame();
    EXPECT_EQ(mine->mState, ZifScreenSubscriber::kOpen);
    zifCommand("mine_Hide", "");
    EXPECT_EQ(Frame(), (L{"OnCloseScreen mine"}));
    zifSetExternVariable("mine_ac", "1");
    EXPECT_EQ(Frame(), (L{"CloseScreen mine"}));
    // From here on the local pointer to the screen must not be followed, so the remaining checks
    // ask the managers instead.
    Frame();  // the unregister step destroys the screen; the runner stops there
    EXPECT_EQ(m->mScreenManager.mScreens.count, 0);
    EXPECT_EQ(m->GetZifSubscriber("mine"), nullptr);
    EXPECT_EQ(ZifThreadManager::GetManager()->Count(), 0);
    EXPECT_EQ(ZifControllerListener::Top(), nullptr);
    // One more update with the screen gone shows that no leftover step still reaches for it.
    Frame();
}

TEST_F(ManagerMovie, ASecondWaitAndCallMakesThePendingCallAtOnce) {
    zifCommand("game_WaitAndCall", "0.5,Sooner");
    EXPECT_EQ(Frame(), (L{}));
    zifCommand("game_WaitAndCall", "0.5,Later");
    // Read directly, since Frame() would clear the trace that the command has just produced.
    EXPECT_EQ(traces, (L{"Sooner"})) << "made at once when the second arrives";
    traces.clear();
    EXPECT_EQ(Frame(), (L{}));
    // One second is well past the half-second wait, so the call is due at the next update.
    Clock_Step(OSSecondsToTicks(1));
    EXPECT_EQ(Frame(), (L{"Later"}));
    EXPECT_EQ(ZifThreadManager::GetManager()->Count(), 0) << "the second wait ended in the same pass";
    // The due time returns to 0 once the pending call has been made.
    EXPECT_EQ(ZifSubscriberManager::GetManager()->mGame.mDueTime, 0u);
}

}  // namespace

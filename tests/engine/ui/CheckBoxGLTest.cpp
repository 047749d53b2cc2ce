/*
 * Tests the values, events, keys, groups, measuring and drawing of check boxes and radio buttons,
 * through probes that open up their dirty bits and key handling. Controls from the fixture's
 * helpers report VALUE_CHANGED to one shared log, and take() empties it, so a comparison covers
 * just the steps since the last take. The order of the entries matters as much as their content,
 * because a group turns its old member off before the new one goes on. Two tests hang an action on
 * the log to release or create members in the middle of that change.
 */
#include "ui/CheckBox.h"
#include "ui/RadioButton.h"
#include "ui/ThemeImage.h"
#include "app/Game.h"
#include "input/Keyboard.h"

#include "LogCapture.h"
#include "TextControlFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Check boxes and radio buttons: their values and events, Return while
// pressed, groups, and the square state image before the text.

using gameplay::CheckBox;
using gameplay::Control;
using gameplay::Game;
using gameplay::Keyboard;
using gameplay::Properties;
using gameplay::RadioButton;
using gameplay::Rectangle;
using gameplay::Theme;
using gameplay::test::LogCapture;
using gameplay::test::RadioProbe;
using gameplay::test::Released;
using gameplay::test::TextProbe;
using EventType = gameplay::Control::Listener::EventType;
using Strings = std::vector<std::string>;

namespace
{

// Writes "<id> on" or "<id> off" for every VALUE_CHANGED into a shared log, then runs an optional action.
class ValueLog : public Control::Listener
{
public:
    explicit ValueLog(Strings* log) : log(log) {}

    // Reads the value from the control itself, so the log shows the state a listener sees during
    // the event. The type string picks the cast: whatever is not a "checkBox" is taken for a
    // RadioButton, so the log must not be added to other kinds of control.
    void controlEvent(Control* control, EventType evt) override
    {
        if (evt != EventType::VALUE_CHANGED)
            return;
        bool on = false;
        if (std::string(control->getType()) == "checkBox")
            on = static_cast<CheckBox*>(control)->isChecked();
        else
            on = static_cast<RadioButton*>(control)->isSelected();
        // The entry is written before the action runs, so events that the action causes come after
        // it in the log.
        log->push_back(std::string(control->getId()) + (on ? " on" : " off"));
        if (action)
            action(control);
    }

    // Not owned; it points at the fixture's log.
    Strings* log;
    // Empty unless a test sets it. A test that captures its locals by reference has to clear it
    // before they go out of scope.
    std::function<void(Control*)> action;
};

// Supplies controls that are already wired to the log, and a theme with known image sizes for the
// measuring tests.
class CheckBoxTest : public gameplay::test::TextControlFixture
{
protected:
    // The listener is added after the control is made, so nothing from its creation is logged. The
    // caller gets the reference.
    Released<TextProbe<CheckBox>> box(const char* id = "box")
    {
        Released<TextProbe<CheckBox>> made(make<CheckBox>("CheckBox"));
        made->setId(id);
        made->addListener(&values, EventType::VALUE_CHANGED);
        return made;
    }

    // Works as box() does, for a member of the given group. Members with the same group name
    // affect each other, whichever test variable holds them.
    Released<RadioProbe> radio(const char* id, const char* group)
    {
        Released<RadioProbe> made(makeRadio(group));
        made->setId(id);
        made->addListener(&values, EventType::VALUE_CHANGED);
        return made;
    }

    /** Takes what the log holds, leaving it empty. */
    Strings take()
    {
        Strings taken;
        taken.swap(log);
        return taken;
    }

    /**
     * A theme whose style "Marks" draws text at 20 and the 32 x 32 images
     * "unchecked" and "unselected" in the normal state, with no border or
     * padding; "Bare" has the font and no images.
     */
    Theme* marksTheme()
    {
        // Both images are 32 square, larger than the 20 of the text, so a height of 32 can come
        // only from the image and a height of 20 only from the text.
        return load(R"(
    imageList marks
    {
        image unchecked
        {
            region = 0, 0, 32, 32
        }
        image unselected
        {
            region = 40, 0, 32, 32
        }
    }
    style Marks
    {
        stateNormal
        {
            font = res/Font.gpb
            fontSize = 20
            imageList = marks
        }
    }
    style Bare
    {
        stateNormal
        {
            font = res/Font.gpb
            fontSize = 20
        }
    }
)");
    }

    Strings log;
    // Holds the address of log, which is declared first and so is destroyed last. Controls get the
    // address of this member; the tests keep them in locals, which let go of them before the
    // fixture's members are destroyed.
    ValueLog values{&log};
};

TEST_F(CheckBoxTest, TheValueChangesAndIsAnnouncedOnlyOnAChange)
{
    Released<TextProbe<CheckBox>> checkBox(box());
    EXPECT_FALSE(checkBox->isChecked());
    // Clears the bits left from creation, so that the check below sees those of setChecked alone.
    checkBox->clearDirtyBits();
    checkBox->setChecked(true);
    EXPECT_TRUE(checkBox->isChecked());
    EXPECT_EQ(take(), Strings{"box on"});
    EXPECT_EQ(checkBox->dirtyBits(), 2) << "the state, for the other image";

    // Setting the value it already has neither sends an event nor marks the control dirty.
    checkBox->clearDirtyBits();
    checkBox->setChecked(true);
    EXPECT_EQ(take(), Strings{});
    EXPECT_EQ(checkBox->dirtyBits(), 0);
    checkBox->setChecked(false);
    EXPECT_EQ(take(), Strings{"box off"});

    // A click toggles, so two clicks log on and then off and leave the box unchecked.
    checkBox->notifyListeners(EventType::CLICK);
    checkBox->notifyListeners(EventType::CLICK);
    EXPECT_EQ(take(), (Strings{"box on", "box off"}));
    EXPECT_FALSE(checkBox->isChecked());
}

TEST_F(CheckBoxTest, DescriptionsSetTheInitialValueWithoutAnEvent)
{
    // The name after the type in a description becomes the id, and the block gives the first
    // value. The controls made from an id and a style alone, further down, start off.
    Released<CheckBox> on(CheckBox::create(engine->getStyle("CheckBox"), description("checkBox sound\n{\n    checked = true\n    text = Sound\n}\n")));
    EXPECT_TRUE(on->isChecked());
    EXPECT_STREQ(on->getText(), "Sound");
    EXPECT_STREQ(on->getType(), "checkBox");
    EXPECT_TRUE(on->canFocus());
    Released<CheckBox> off(CheckBox::create("music", engine->getStyle("CheckBox")));
    EXPECT_FALSE(off->isChecked());
    EXPECT_STREQ(off->getId(), "music");

    Released<RadioButton> easy(RadioButton::create(engine->getStyle("RadioButton"), description("radioButton easy\n{\n    group = level\n    selected = true\n}\n")));
    EXPECT_STREQ(easy->getGroupId(), "level");
    EXPECT_TRUE(easy->isSelected());
    EXPECT_STREQ(easy->getType(), "radioButton");
    Released<RadioButton> plain(RadioButton::create("plain", engine->getStyle("RadioButton")));
    EXPECT_STREQ(plain->getGroupId(), "");
    EXPECT_FALSE(plain->isSelected());
}

// Only one combination acts: the control is ACTIVE, the event is a release and the key is Return.
// Each other row changes the state, the event or the key, and must leave both controls as they
// were. keyEvent returns false even when it acts, so the key stays available to others.
TEST_F(CheckBoxTest, ReturnReleasedWhilePressedActsAsAClickAndIsNotConsumed)
{
    struct Row
    {
        Control::State state;
        bool focused;
        Keyboard::KeyEvent evt;
        int key;
        bool acts;
    };
    const Row rows[] = {
        {Control::ACTIVE, false, Keyboard::KEY_RELEASE, Keyboard::KEY_RETURN, true},
        {Control::NORMAL, true, Keyboard::KEY_RELEASE, Keyboard::KEY_RETURN, false},
        {Control::NORMAL, false, Keyboard::KEY_RELEASE, Keyboard::KEY_RETURN, false},
        {Control::ACTIVE, false, Keyboard::KEY_PRESS, Keyboard::KEY_RETURN, false},
        {Control::ACTIVE, false, Keyboard::KEY_CHAR, Keyboard::KEY_RETURN, false},
        {Control::ACTIVE, false, Keyboard::KEY_RELEASE, Keyboard::KEY_SPACE, false},
    };
    for (const Row& row : rows)
    {
        const std::string name = std::to_string(row.state) + " focused " + std::to_string(row.focused) + " event " +
                                 std::to_string(row.evt) + " key " + std::to_string(row.key);
        // New controls for each row keep a value set in one row from reaching the next.
        Released<TextProbe<CheckBox>> checkBox(box());
        Released<RadioProbe> member(radio("radio", "keys"));
        // Focus can be on one control at a time, so the check box is tried here, while it has the
        // focus, and the radio button below, after the focus has moved to it.
        if (row.focused)
        {
            // The focus moves to the radio button last; each is tried while it has it.
            ASSERT_TRUE(checkBox->setFocus());
            EXPECT_FALSE(checkBox->keyEvent(row.evt, row.key));
            ASSERT_TRUE(member->setFocus());
        }
        // The state is set after the focus has moved, so that the row's state is the one in force
        // when the key arrives.
        checkBox->setState(row.state);
        member->setState(row.state);
        EXPECT_FALSE(checkBox->keyEvent(row.evt, row.key)) << name;
        EXPECT_FALSE(member->keyEvent(row.evt, row.key)) << name;
        EXPECT_EQ(checkBox->isChecked(), row.acts) << name;
        EXPECT_EQ(member->isSelected(), row.acts) << name;
        EXPECT_EQ(take(), row.acts ? (Strings{"box on", "radio on"}) : Strings{}) << name;
        // A second Return selects the selected radio button no further.
        if (row.acts)
        {
            // The check box gets no second Return, since another click would toggle it off again.
            member->keyEvent(row.evt, row.key);
            EXPECT_EQ(take(), Strings{}) << name;
        }
    }
}

TEST_F(CheckBoxTest, SelectingAMemberTurnsTheOldOneOffFirst)
{
    Released<RadioProbe> first(radio("first", "g"));
    Released<RadioProbe> second(radio("second", "g"));
    first->setSelected(true);
    EXPECT_EQ(take(), Strings{"first on"});
    second->clearDirtyBits();
    second->setSelected(true);
    // One call logs two events, and the old member's comes first, so a listener never sees two
    // members on.
    EXPECT_EQ(take(), (Strings{"first off", "second on"}));
    EXPECT_FALSE(first->isSelected());
    EXPECT_EQ(second->dirtyBits(), 2);

    // The selected member itself goes off and on again.
    second->setSelected(true);
    // This differs from a check box, which ignores a value it already has: setSelected(true) on
    // the selected member turns it off with the rest of the group and then on again, with an event
    // for each.
    EXPECT_EQ(take(), (Strings{"second off", "second on"}));
    EXPECT_TRUE(second->isSelected());

    // A click selects without marking the state; on the selected member it does nothing.
    second->notifyListeners(EventType::CLICK);
    // The click path checks for a selected member first, so the off and on pair of
    // setSelected(true) does not appear.
    EXPECT_EQ(take(), Strings{});
    first->clearDirtyBits();
    first->notifyListeners(EventType::CLICK);
    EXPECT_EQ(take(), (Strings{"second off", "first on"}));
    // A click gives the same events as setSelected but leaves the dirty bits at 0, where
    // setSelected gave 2.
    EXPECT_EQ(first->dirtyBits(), 0);

    first->setSelected(false);
    EXPECT_EQ(take(), Strings{"first off"});
    // Turning off a member that is already off is silent.
    first->setSelected(false);
    EXPECT_EQ(take(), Strings{});
}

// Group names are compared with case, so "a" and "A" are two groups and each can have a selected
// member at the same time.
TEST_F(CheckBoxTest, GroupsAreIndependentAndChangingTheGroupKeepsTheSelection)
{
    Released<RadioProbe> none(radio("none", ""));
    Released<RadioProbe> a(radio("a", "a"));
    Released<RadioProbe> upper(radio("A", "A"));
    none->setSelected(true);
    a->setSelected(true);
    upper->setSelected(true);
    EXPECT_EQ(take(), (Strings{"none on", "a on", "A on"}));

    RadioButton::deselectGroup("");
    EXPECT_EQ(take(), Strings{"none off"});
    // A null group is accepted and turns nothing off, although a and A are both still selected
    // here.
    RadioButton::deselectGroup(nullptr);
    EXPECT_EQ(take(), Strings{});

    // A null id puts the member in the same group as none. The move itself leaves a selected; it
    // goes off when none is selected next.
    a->setGroupId(nullptr);
    EXPECT_STREQ(a->getGroupId(), "");
    EXPECT_TRUE(a->isSelected());
    none->setSelected(true);
    EXPECT_EQ(take(), (Strings{"a off", "none on"}));
    EXPECT_TRUE(upper->isSelected());
}

TEST_F(CheckBoxTest, OfTwoSelectedMembersInADescriptionTheLaterWins)
{
    Properties* earlier = description("radioButton one\n{\n    group = a\n    selected = true\n}\n");
    Properties* later = description("radioButton two\n{\n    group = a\n    selected = true\n}\n");
    Released<RadioButton> one(RadioButton::create(engine->getStyle("RadioButton"), earlier));
    // Added after creation, so the log starts with the event that the creation of two causes. The
    // second button has no listener, so its own selection leaves no entry.
    one->addListener(&values, EventType::VALUE_CHANGED);
    Released<RadioButton> two(RadioButton::create(engine->getStyle("RadioButton"), later));
    EXPECT_FALSE(one->isSelected());
    EXPECT_TRUE(two->isSelected());
    EXPECT_EQ(take(), Strings{"one off"});
}

// Selecting m1 walks the group and turns m0 off, and the listener of m0 then drops the last
// reference to a member. The walk must survive the loss of m2, which it may not have reached yet,
// and of m1, on which the call itself is running.
TEST_F(CheckBoxTest, MembersReleasedByListenersDuringTheGroupsWalk)
{
    // A listener of the old member releases another member, or the one being selected.
    for (int victim : {2, 1})
    {
        Released<RadioProbe> members[3] = {radio("m0", "g"), radio("m1", "g"), radio("m2", "g")};
        bool destroyed = false;
        // The probe sets this flag when it is destroyed, which shows that the release took effect
        // and that nothing still holds the member afterwards.
        members[victim]->destroyed = &destroyed;
        members[0]->setSelected(true);
        take();
        // Taken before the next line, which empties members[1] when the victim is 1.
        RadioProbe* selected = members[1].get();
        // Ownership moves to the raw pointer, so the array does not release the victim a second
        // time.
        RadioProbe* released = members[victim].release();
        values.action = [&released](Control* control) {
            if (std::string(control->getId()) == "m0" && released)
            {
                released->release();
                // Makes the action release the victim once, however often m0 reports.
                released = nullptr;
            }
        };
        selected->setSelected(true);
        // The action refers to released, a local of this pass, so it is cleared before the pass
        // ends.
        values.action = nullptr;
        EXPECT_TRUE(destroyed) << victim;
        EXPECT_FALSE(members[0]->isSelected()) << victim;
        // With victim 1 the member is gone by now and must not be touched; the log below is what
        // shows that it was selected.
        if (victim == 2)
        {
            EXPECT_TRUE(members[1]->isSelected());
        }
        // The member being selected finishes its selection before it goes.
        EXPECT_EQ(take(), (Strings{"m0 off", "m1 on"})) << victim;
    }
}

TEST_F(CheckBoxTest, AMemberMadeSelectedByAListenerDuringTheWalkIsTurnedOffToo)
{
    // When the old member goes off, its listener makes a new member of the group from a description that
    // selects it; the walk takes that one too, so the member being selected is the only one on.
    Released<RadioProbe> old(radio("old", "g"));
    Released<RadioProbe> chosen(radio("chosen", "g"));
    old->setSelected(true);
    take();
    Released<RadioButton> made;
    values.action = [this, &made](Control* control) {
        // Acts on the first event of old alone. The event of made, which passes through here too
        // when it goes off, must not create another member.
        if (std::string(control->getId()) != "old" || made)
            return;
        made.reset(RadioButton::create(engine->getStyle("RadioButton"),
                                       description("radioButton made\n{\n    group = g\n    selected = true\n}\n")));
        // The listener comes after creation, so the log misses made going on and shows just the
        // walk turning it off.
        made->addListener(&values, EventType::VALUE_CHANGED);
    };
    // The walk turns old off, meets the member made meanwhile and turns that off, and only then
    // selects chosen.
    chosen->setSelected(true);
    values.action = nullptr;
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(old->isSelected());
    EXPECT_FALSE(made->isSelected());
    EXPECT_TRUE(chosen->isSelected());
    EXPECT_EQ(take(), (Strings{"old off", "made off", "chosen on"}));
}

TEST_F(CheckBoxTest, AutoSizeMakesRoomForTheImageAndMovesTheTextPastIt)
{
    Theme* theme = marksTheme();
    ASSERT_NE(theme, nullptr);
    struct Row
    {
        const char* style;
        float imageSide;
    };
    const Row rows[] = {{"Marks", 32.0f}, {"Bare", 0.0f}};
    for (const Row& row : rows)
    {
        Released<TextProbe<CheckBox>> checkBox(make<CheckBox>("CheckBox", theme->getStyle(row.style)));
        Released<RadioProbe> member(makeRadio("sizes", theme->getStyle(row.style)));
        unsigned int width = 0;
        unsigned int height = 0;
        theme->getStyle(row.style)->getOverlay(Theme::Style::OVERLAY_NORMAL)->getFont()->measureText("Sound", 20, &width, &height);
        ASSERT_EQ(height, 20u);
        // Without an image the square before the text takes the height of the text, so Bare gets
        // 20 where Marks gets 32.
        const float side = row.imageSide > 0.0f ? row.imageSide : float(height);

        checkBox->setText("Sound");
        checkBox->setAutoSize(Control::AUTO_SIZE_BOTH);
        checkBox->setPosition(4, 0);
        checkBox->layout();
        EXPECT_EQ(checkBox->getHeight(), side) << row.style;
        // The width is the square, a gap of 5 and the measured text.
        EXPECT_EQ(checkBox->getWidth(), side + 5 + width) << row.style;
        // Text bounds include the control's position: 4 + 32 + 5 = 41 for Marks and 4 + 20 + 5 =
        // 29 for Bare. The radio button stays at 0, so its text starts at 37 or 25.
        EXPECT_EQ(checkBox->textBounds().x, 4 + side + 5) << row.style;

        member->setText("Sound");
        member->setAutoSize(Control::AUTO_SIZE_BOTH);
        member->layout();
        EXPECT_EQ(member->getHeight(), side) << row.style;
        EXPECT_EQ(member->getWidth(), side + 5 + width) << row.style;
        EXPECT_EQ(member->textBounds().x, side + 5) << row.style;

        // Height alone: the width stays as set, the text still moves.
        checkBox->setSize(100, 10);
        checkBox->setAutoSize(Control::AUTO_SIZE_HEIGHT);
        checkBox->layout();
        EXPECT_EQ(checkBox->getHeight(), side) << row.style;
        EXPECT_EQ(checkBox->getWidth(), 100.0f) << row.style;
        EXPECT_EQ(checkBox->textBounds().x, 4 + side + 5) << row.style;
    }
}

TEST_F(CheckBoxTest, WithoutAFontTheWidthStaysAsSetAtEveryMeasure)
{
    Theme* theme = load(R"(
    imageList marks
    {
        image unchecked
        {
            region = 0, 0, 32, 32
        }
    }
    style Mute
    {
        stateNormal
        {
            imageList = marks
        }
    }
)");
    ASSERT_NE(theme, nullptr);
    Released<TextProbe<CheckBox>> checkBox(make<CheckBox>("CheckBox", theme->getStyle("Mute")));
    checkBox->setText("Sound");
    checkBox->setSize(80, 10);
    checkBox->setAutoSize(Control::AUTO_SIZE_BOTH);
    // Measuring several times shows that the width does not grow by the image and the gap, 32 + 5,
    // at each pass.
    for (int measure = 0; measure < 3; ++measure)
    {
        // Marks the control dirty so that the layout measures again instead of keeping the last
        // result.
        checkBox->setDirty(1);
        checkBox->layout();
        EXPECT_EQ(checkBox->getWidth(), 80.0f) << measure;
        // The height needs no font, since the image alone gives 32.
        EXPECT_EQ(checkBox->getHeight(), 32.0f) << measure;
    }
}

TEST_F(CheckBoxTest, TheImageAndTheTextAreABatchEach)
{
    Released<TextProbe<CheckBox>> checkBox(box());
    checkBox->setBounds(Rectangle(10, 10, 120, 30));
    checkBox->layout();
    // The calls return the number of batches drawn. Without a form nothing is drawn and the count
    // is 0.
    EXPECT_EQ(checkBox->drawImages(form.get(), screen()), 1u);
    EXPECT_EQ(checkBox->drawImages(nullptr, screen()), 0u);
    EXPECT_EQ(checkBox->draw(form.get(), screen()), 1u) << "the image: no skin in the normal state, no text";
    checkBox->setText("Sound");
    // The text adds one batch to that of the image.
    EXPECT_EQ(checkBox->draw(form.get(), screen()), 2u);

    // Before the first update there is no image.
    Released<TextProbe<CheckBox>> fresh(box("fresh"));
    EXPECT_EQ(fresh->drawImages(form.get(), screen()), 0u);
}

}

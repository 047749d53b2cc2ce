/*
 * Checks form layout in two ways: the rectangles a form has after one frame are compared with
 * those of a complete layout, and geometric rules are tested on them. LayoutCheck writes a case's
 * form to a file, loads it and hands each step's lines to a FormChanger, checking after the load
 * and after every step; an empty failure text is a pass. FormGenerator draws random cases from a
 * seed, keeping its own model of the tree so that later lines name living controls. shrinkFormCase
 * then cuts a failing case down by trying smaller ones.
 */
#include "LayoutCheck.h"

#include "app/Game.h"
#include "app/Platform.h"
#include "ui/CheckBox.h"
#include "ui/ControlFactory.h"
#include "ui/FlowLayout.h"
#include "ui/ImageControl.h"
#include "ui/Label.h"
#include "ui/RadioButton.h"
#include "ui/Slider.h"

#include "LogCapture.h"
#include "PropertiesText.h"
#include "TestControls.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace gameplay
{
namespace test
{

namespace
{

// A complete layout that still moves after this many frames does not settle.
const int COMPLETE_LAYOUT_FRAMES = 64;

// Differences listed per failure; the rest are counted.
const size_t DIFFERENCES_SHOWN = 4;

// Splits at whitespace, and runs of it count as one gap, so no word found is empty. Where the
// spacing matters, as in a text, restAfter is used instead.
std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> found;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        found.push_back(word);
    return found;
}

// The line after its first n words.
std::string restAfter(const std::string& line, size_t n)
{
    // Each round skips the spaces before a word and then the word itself. For "text label1 Score:
    // 99" and n = 2, at goes to 4, then 11, and the rest from 12 on is "Score: 99" with its inner
    // spaces kept.
    size_t at = 0;
    for (size_t i = 0; i < n; ++i)
    {
        at = line.find_first_not_of(' ', at);
        // With only spaces left, at stays at the end of the line and the result is "". A word that
        // runs to the end of the line has nothing after it either.
        at = at == std::string::npos ? line.size() : line.find(' ', at);
        if (at == std::string::npos)
            return "";
    }
    at = line.find_first_not_of(' ', at);
    return at == std::string::npos ? "" : line.substr(at);
}

// A change is a single line, so a line break in a text is written as a backslash and an n. Only
// that pair is replaced; other backslashes, a last one included, stay as they are.
std::string unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n')
        {
            out += '\n';
            ++i;
        }
        else
        {
            out += text[i];
        }
    }
    return out;
}

// "30%" is a fraction, 0.3; "20" pixels.
float coordinate(const std::string& word, bool* percentage)
{
    *percentage = !word.empty() && word.back() == '%';
    // strtof stops at the percent sign, and gives 0 for a word that does not begin with a number.
    const float value = std::strtof(word.c_str(), nullptr);
    return *percentage ? value * 0.01f : value;
}

bool isTextControl(const Control* control)
{
    // apply and hasContent cast controls of these types to Label, so a type belongs here only if
    // its class derives from Label.
    static const char* const TYPES[] = {"label", "button", "checkBox", "radioButton", "textBox", "slider"};
    for (const char* type : TYPES)
    {
        if (std::strcmp(control->getType(), type) == 0)
            return true;
    }
    return false;
}

Control::AutoSize autoSizeNamed(const std::string& name)
{
    if (name == "WIDTH")
        return Control::AUTO_SIZE_WIDTH;
    if (name == "HEIGHT")
        return Control::AUTO_SIZE_HEIGHT;
    if (name == "BOTH")
        return Control::AUTO_SIZE_BOTH;
    // "NONE" ends here, and so does any name not listed above; layoutNamed treats "ABSOLUTE" and
    // unknown names the same way.
    return Control::AUTO_SIZE_NONE;
}

Layout::Type layoutNamed(const std::string& name)
{
    if (name == "FLOW")
        return Layout::LAYOUT_FLOW;
    if (name == "VERTICAL")
        return Layout::LAYOUT_VERTICAL;
    return Layout::LAYOUT_ABSOLUTE;
}

/** The rectangles of one laid-out control. */
struct Placed
{
    // Not owned: it identifies the control and names it in messages, so it must still be alive
    // when snapshots are compared. The rectangles are copies and keep their values while the form
    // is laid out again.
    const Control* control;
    Rectangle bounds;
    Rectangle clipBounds;
    Rectangle absolute;
    Rectangle clip;
};

bool same(const Rectangle& a, const Rectangle& b)
{
    // Exact on purpose, with no tolerance: the same layout is expected to give the same floats. A
    // NaN equals nothing, itself included, so a form with one never counts as settled.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool finite(const Rectangle& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

std::string text(const Rectangle& r)
{
    char line[128];
    // %g prints six significant digits, so a reported pair can look alike: 100.0001 and 100 both
    // print as 100.
    std::snprintf(line, sizeof(line), "(%g, %g, %g, %g)", r.x, r.y, r.width, r.height);
    return line;
}

// Every control a layout reaches: the visible ones whose ancestors are visible, depth first.
void collect(const Control* control, std::vector<Placed>* placed)
{
    // A hidden control takes its whole subtree out of the snapshot, so showing or hiding one
    // changes the number of entries.
    if (!control->isVisible())
        return;
    placed->push_back({control, control->getBounds(), control->getClipBounds(), control->getAbsoluteBounds(),
                       control->getClip()});
    if (!control->isContainer())
        return;
    for (const Control* child : static_cast<const Container*>(control)->getControls())
        collect(child, placed);
}

std::vector<Placed> snapshot(const Form* form)
{
    std::vector<Placed> placed;
    collect(form, &placed);
    return placed;
}

bool same(const std::vector<Placed>& a, const std::vector<Placed>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // The control is compared as well as its rectangles, so two controls that trade places in
        // the order count as a change even with equal rectangles.
        if (a[i].control != b[i].control || !same(a[i].bounds, b[i].bounds) ||
            !same(a[i].clipBounds, b[i].clipBounds) || !same(a[i].absolute, b[i].absolute) ||
            !same(a[i].clip, b[i].clip))
            return false;
    }
    return true;
}

// What a check found: the first few lines, then how many more.
class Notes
{
public:
    void add(const std::string& line)
    {
        // _shown goes on counting past the limit, which is harmless as only the comparison uses
        // it. Six lines give four listed ones and "and 2 more".
        if (_shown++ < DIFFERENCES_SHOWN)
            _text += "\n  " + line;
        else
            ++_more;
    }

    std::string text() const { return _more ? _text + "\n  and " + std::to_string(_more) + " more" : _text; }

private:
    std::string _text;
    size_t _shown = 0;
    size_t _more = 0;
};

std::string describe(const Placed& p)
{
    return std::string(p.control->getType()) + " '" + p.control->getId() + "'";
}

// "" when every rectangle is finite and each equals its complete layout's; else the differences.
std::string compare(const std::vector<Placed>& now, const std::vector<Placed>& complete)
{
    Notes notes;
    const auto note = [&notes](const std::string& line) { notes.add(line); };
    for (const Placed& p : now)
    {
        // Checked first and on its own, so that a value that is not finite is reported even when
        // the numbers of controls differ.
        if (!finite(p.bounds) || !finite(p.clipBounds) || !finite(p.absolute) || !finite(p.clip))
            note(describe(p) + " has a rectangle that is not finite: bounds " + text(p.bounds) + ", absolute " +
                 text(p.absolute) + ", clip " + text(p.clip));
    }
    // The entries below are paired by index. With lists of different length the pairs would be of
    // different controls, so only the counts are reported.
    if (now.size() != complete.size())
    {
        note("the complete layout reaches " + std::to_string(complete.size()) + " controls, the frame " +
             std::to_string(now.size()));
        return notes.text();
    }
    for (size_t i = 0; i < now.size(); ++i)
    {
        const Placed& a = now[i];
        const Placed& b = complete[i];
        // The entries refer to the rectangles of a and b without copying them, in the order in
        // which they are compared.
        const struct
        {
            const char* name;
            const Rectangle& frame;
            const Rectangle& full;
        } kinds[] = {{"bounds", a.bounds, b.bounds},
                     {"clip bounds", a.clipBounds, b.clipBounds},
                     {"absolute bounds", a.absolute, b.absolute},
                     {"clip", a.clip, b.clip}};
        for (const auto& kind : kinds)
        {
            if (!same(kind.frame, kind.full))
            {
                // One line per control is enough: a control that moves usually differs in several
                // rectangles at once, and the first kind that differs is named.
                note(describe(a) + " " + kind.name + " " + text(kind.frame) + ", complete layout " + text(kind.full));
                break;
            }
        }
    }
    return notes.text();
}

// The frame's rectangles against a complete layout of the form, which the form keeps afterwards.
std::string checkAgainstCompleteLayout(Form* form)
{
    // Has to be taken before the resize event, since the layout it brings overwrites the
    // rectangles under test.
    const std::vector<Placed> now = snapshot(form);
    const Rectangle& viewport = Game::getInstance()->getViewport();
    Form::dispatchResizeEvent(static_cast<unsigned int>(viewport.width), static_cast<unsigned int>(viewport.height));
    std::vector<Placed> complete;
    bool settled = false;
    for (int frame = 0; frame < COMPLETE_LAYOUT_FRAMES && !settled; ++frame)
    {
        // No time passes in these frames, so what still moves does so because of the layout and
        // not because of elapsed time.
        form->update(0.0f);
        std::vector<Placed> next = snapshot(form);
        // Settled means two frames in a row with equal rectangles. Frame 0 has nothing to compare
        // with, so at least two updates run. If the last movement is in frame 1, frame 2 equals it
        // and the loop ends after three.
        settled = frame > 0 && same(next, complete);
        // Swapped after the comparison, so complete holds the newest frame whether or not the form
        // settled.
        complete.swap(next);
    }
    // Compared even when the form did not settle, so a failure can carry both the differences and
    // the note that it still moves.
    std::string difference = compare(now, complete);
    if (!settled)
        difference += "\n  the complete layout still moves after " + std::to_string(COMPLETE_LAYOUT_FRAMES) + " frames";
    return difference;
}

// The rectangles a control keeps for itself, read where it keeps them.
class Inside : public ImageControl
{
public:
    // A derived class may take the address of a base's protected member under its own name, and
    // the resulting member pointer works on any object of the base. No Inside object is ever made.
    // ImageControl is the base so that _batch can be reached along with the members of Control.
    static const Rectangle& content(const Control* control) { return control->*(&Inside::_contentBounds); }
    static const Rectangle& relative(const Control* control) { return control->*(&Inside::_relativeBounds); }
    static bool hasImage(const ImageControl* control) { return control->*(&Inside::_batch) != nullptr; }
};

// How far a container's content reaches, as its last scroll step measured it: what scrolling may bring into view.
class ContainerInside : public Container
{
public:
    static float totalWidth(const Container* container) { return container->*(&ContainerInside::_totalWidth); }
    static float totalHeight(const Container* container) { return container->*(&ContainerInside::_totalHeight); }
};

// One axis of a control's rectangles and keys: across (x, width) or down (y, height).
struct Axis
{
    // The checks run once with Axis{true} and once with Axis{false}, so each rule is written for
    // one axis and holds for both.
    bool across;

    const char* name() const { return across ? "across" : "down"; }
    Control::AutoSize autoSize() const { return across ? Control::AUTO_SIZE_WIDTH : Control::AUTO_SIZE_HEIGHT; }
    float position(const Rectangle& r) const { return across ? r.x : r.y; }
    float size(const Rectangle& r) const { return across ? r.width : r.height; }
    bool sizedByChildren(const Control* control) const { return (control->getAutoSize() & autoSize()) != 0; }
    // Its size there follows its children: sized to them, or a fraction of a container whose size follows them.
    bool followsChildren(const Control* control) const
    {
        // Climbs while the size is a fraction of the parent's. A 50% box in a 100% box in a form
        // sized to its children follows them; with a pixel width anywhere on the way up, the climb
        // ends there with false.
        for (; control; control = control->getParent())
        {
            if (sizedByChildren(control))
                return true;
            if (!fractionSized(control))
                return false;
        }
        return false;
    }
    bool scrolls(const Container* container) const
    {
        return (container->getScroll() & (across ? Container::SCROLL_HORIZONTAL : Container::SCROLL_VERTICAL)) != 0;
    }
    float scrollPosition(const Container* container) const
    {
        return across ? container->getScrollPosition().x : container->getScrollPosition().y;
    }
    float reach(const Container* container) const
    {
        return across ? ContainerInside::totalWidth(container) : ContainerInside::totalHeight(container);
    }
    bool fractionSized(const Control* control) const
    {
        return across ? control->isWidthPercentage() : control->isHeightPercentage();
    }
    bool fractionPlaced(const Control* control) const
    {
        return across ? control->isXPercentage() : control->isYPercentage();
    }
    bool aligned(const Control* control) const
    {
        const int alignment = control->getAlignment();
        const int bits = across ? (Control::ALIGN_LEFT | Control::ALIGN_HCENTER | Control::ALIGN_RIGHT)
                                : (Control::ALIGN_TOP | Control::ALIGN_VCENTER | Control::ALIGN_BOTTOM);
        // ALIGN_TOP_LEFT counts as no alignment on either axis, so position keys are taken to
        // apply there. ALIGN_RIGHT counts as aligned across.
        return alignment != Control::ALIGN_TOP_LEFT && (alignment & bits) != 0;
    }
};

Layout::Type layoutOf(const Container* container)
{
    // getLayout and getType are not const, hence the casts; nothing is changed through them. A
    // container without a layout is treated as absolute.
    const Layout* layout = const_cast<Container*>(container)->getLayout();
    return layout ? const_cast<Layout*>(layout)->getType() : Layout::LAYOUT_ABSOLUTE;
}

// Whether the control's own keys put it outside its parent on that axis, in part or whole: a place there given
// before its start or from its end on (a layout and an alignment place it themselves).
bool placedOutside(const Control* control, const Container* parent, const Axis& axis)
{
    if (axis.aligned(control) || layoutOf(parent) != Layout::LAYOUT_ABSOLUTE)
        return false;
    const float given = axis.position(Inside::relative(control));
    // -5 pixels and 100% are outside. 500 pixels is not, however narrow the parent, since a pixel
    // place counts as outside only when it is negative.
    return given < 0.0f || (axis.fractionPlaced(control) && given >= 1.0f);
}

// Whether the control holds its children with their own sizes on that axis: sized to them, or a whole (or more)
// of a container that holds its children and counts it (it is not placed outside), which counts what this one's
// children ask for and so leaves it at least that.
bool holdsChildren(const Control* control, const Axis& axis)
{
    for (; control; control = control->getParent())
    {
        if (axis.sizedByChildren(control))
            return true;
        // Goes on upwards only through links of a whole or more: a 100% box in a form sized to its
        // children holds its own children, a 50% box there does not. The negated comparison also
        // turns away a size that is NaN.
        if (!axis.fractionSized(control) || !(axis.size(Inside::relative(control)) >= 1.0f) ||
            !control->getParent() || placedOutside(control, control->getParent(), axis))
            return false;
    }
    return false;
}

// The room the control's own keys ask for on that axis besides its size: a place given in pixels or fractions
// of room under the absolute layout. (Where a layout or the alignment places it by its margins, a fraction is
// taken of the area less them, and fits.)
float offsetGiven(const Control* control, const Container* parent, const Axis& axis, float room)
{
    if (axis.aligned(control) || layoutOf(parent) != Layout::LAYOUT_ABSOLUTE)
        return 0.0f;
    const float given = axis.position(Inside::relative(control));
    // With 200 pixels of room, 25% gives 50. A place of -10 pixels gives 0, as it asks for no
    // extra room.
    return axis.fractionPlaced(control) ? given * room : std::max(0.0f, given);
}

// Whether the control's size on that axis is a fraction it takes of the parent's content, rather than the size
// of its own content: not where that size follows the content, nor where a parent whose size follows its
// children stacks them on that axis.
bool takesFraction(const Control* control, const Container* parent, const Axis& axis)
{
    // For a container, sizing to its children goes before a fraction on the same axis. For other
    // controls the fraction is still taken.
    if (!axis.fractionSized(control) || (axis.sizedByChildren(control) && control->isContainer()))
        return false;
    const Layout::Type type = layoutOf(parent);
    // A flow stacks its children on both axes, a vertical layout only down. A 50% wide child of a
    // flow sized to its children therefore takes no fraction across, while in a vertical layout it
    // does.
    const bool stacks = type == Layout::LAYOUT_FLOW || (!axis.across && type == Layout::LAYOUT_VERTICAL);
    return !(stacks && axis.followsChildren(parent));
}

// Text with a font to draw it in, or an image: what a layout must leave room to show.
bool hasContent(const Control* control)
{
    const std::string type = control->getType();
    // Images are sorted out first because they are no text controls and would fail the next test.
    // An image counts only once it has a batch to draw with.
    if (type == "image")
        return Inside::hasImage(static_cast<const ImageControl*>(control));
    // A slider passes isTextControl but is left out here, so it is never required to have room for
    // a text.
    if (type == "slider" || !isTextControl(control))
        return false;
    // getText is not const, hence the cast; the text is only read.
    const char* shown = const_cast<Label*>(static_cast<const Label*>(control))->getText();
    return shown && shown[0] && control->getFont();
}

bool empty(const Rectangle& r)
{
    // Written as "not above 0" so that a NaN width or height counts as empty too.
    return !(r.width > 0.0f) || !(r.height > 0.0f);
}

// Why the control shows nothing although it has content, when nothing the form says asks for it: a link of its
// chain of parents where the child is cut by a parent whose size on that axis is given, or that scrolls that
// way (scrolling brings it into view: checkReach sees that it can), or where its own keys put it outside or make
// it empty. "" when such a link exists.
std::string unexplainedCut(const Control* control)
{
    // Each round looks at one link of the chain, the node and its parent, from the control up to
    // the form. The first link that explains the cut ends the search.
    for (const Control* node = control; node->getParent(); node = node->getParent())
    {
        const Container* parent = node->getParent();
        const Rectangle& box = Inside::content(parent);
        for (const Axis axis : {Axis{true}, Axis{false}})
        {
            // Where it shows in the view, on an axis the parent scrolls.
            const float shift = axis.scrolls(parent) ? axis.scrollPosition(parent) : 0.0f;
            // Scrolling shifts the children by the scroll position, which is negative once
            // scrolled: a child at 300 in a container scrolled to -250 stands at 50 in the view.
            const float low = axis.position(node->getBounds()) + shift;
            const float size = axis.size(node->getBounds());
            const float room = axis.size(box);
            // A thousandth of the room, and at least 0.001 pixels, is allowed for rounding: 0.4
            // for a room of 400. The other checks use the same kind of margin.
            const float slack = 1e-3f * std::max(1.0f, std::fabs(room));
            // Cut here means that the child has no size, the parent has no room, or the child
            // sticks out at either end.
            const bool cut = !(size > 0.0f) || !(room > 0.0f) || low < -slack || low + size > room + slack;
            if (!cut)
                continue;
            // Scrolling explains a cut only while both the child and the view have some size;
            // otherwise there is nothing to bring into view.
            if (axis.scrolls(parent) && size > 0.0f && room > 0.0f)
                return "";
            // A size in pixels. If the form gives 0, showing nothing is what it asked for.
            const bool sizeGiven = !axis.sizedByChildren(node) && !axis.fractionSized(node);
            // Any one of these explains the cut: a parent that does not grow with its children, a
            // place outside it, a fraction that can reach past it, or a given size of 0.
            if (!holdsChildren(parent, axis) || placedOutside(node, parent, axis) ||
                takesFraction(node, parent, axis) || (sizeGiven && !(size > 0.0f)))
                return "";
        }
    }
    // Only the window cuts it: the form's own size and place are given.
    const Control* form = control;
    while (form->getParent())
        form = form->getParent();
    // Reached when no link explained the cut. A form that sticks out of the window on any side is
    // accepted as the reason.
    const Rectangle& window = Game::getInstance()->getViewport();
    const Rectangle& shown = form->getAbsoluteBounds();
    if (shown.x < 0.0f || shown.y < 0.0f || shown.right() > window.width || shown.bottom() > window.height)
        return "";
    return describe({control, control->getBounds(), control->getClipBounds(), control->getAbsoluteBounds(),
                     control->getClip()}) +
           " has content but shows nothing, cut by no container whose size is given: bounds " +
           text(control->getBounds()) + ", absolute clip " + text(control->getClipBounds());
}

// Where scrolling can bring a child of a scrolling container: on each axis the container scrolls, every part of
// it from the content's start to as far as the content reaches, unless its own keys put it before the start (a
// container smaller than its frame there has no view to bring anything into).
void checkReach(const Placed& p, const Container* parent, Notes* notes)
{
    for (const Axis axis : {Axis{true}, Axis{false}})
    {
        // Three cases are left out: an axis that does not scroll, a child whose own keys put it
        // outside, and a view with no room on that axis.
        if (!axis.scrolls(parent) || placedOutside(p.control, parent, axis) ||
            !(axis.size(Inside::content(parent)) > 0.0f))
            continue;
        const float low = axis.position(p.bounds);
        const float high = low + axis.size(p.bounds);
        // Whatever lies in the view needs no scrolling, so the view's size counts too. With
        // content measured at 150 and a view of 200, a child that ends at 180 is reachable.
        const float reach = std::max(axis.reach(parent), axis.size(Inside::content(parent)));
        const float slack = 1e-3f * std::max(1.0f, std::fabs(reach));
        // The start of the content is the limit on the low side, as scrolling cannot go before it.
        if (low < -slack || high > reach + slack)
            notes->add(describe(p) + " in " + parent->getType() + " '" + parent->getId() + "', which scrolls " +
                       axis.name() + ", cannot be scrolled into view there: bounds " + text(p.bounds) +
                       ", the content reaches " + std::to_string(reach));
    }
}

// A visible control shows where it lies inside the content area of each of its ancestors (the window's for
// the form), less the bands of their scroll bars, and nowhere else; so does its own content.
void checkClip(const Placed& p, Notes* notes)
{
    const Container* parent = p.control->getParent();
    const Rectangle& window = Game::getInstance()->getViewport();
    // Starts as the whole window and shrinks with the content area of each ancestor. The form has
    // no parent, so for it the window alone remains.
    Rectangle shown(0.0f, 0.0f, window.width, window.height);
    for (const Container* a = parent; a; a = a->getParent())
        Rectangle::intersect(shown, Inside::content(a), &shown);
    Rectangle absoluteClip;
    Rectangle clip;
    // Two expectations come from the same shown area: how much of the control itself may be seen,
    // and how much of its content.
    Rectangle::intersect(p.absolute, shown, &absoluteClip);
    Rectangle::intersect(Inside::content(p.control), shown, &clip);
    const auto near = [](const Rectangle& a, const Rectangle& b) {
        // Two empty rectangles agree wherever they lie, since neither shows anything. One empty
        // and one not is a mismatch whatever the tolerance.
        if (empty(a) || empty(b))
            return empty(a) && empty(b);
        // The tolerance grows with the far edges: 0.8 pixels for a rectangle that reaches to 800.
        const float slack = 1e-3f * std::max(1.0f, std::max(std::fabs(a.right()), std::fabs(a.bottom())));
        return std::fabs(a.x - b.x) <= slack && std::fabs(a.y - b.y) <= slack &&
               std::fabs(a.right() - b.right()) <= slack && std::fabs(a.bottom() - b.bottom()) <= slack;
    };
    // clipBounds count from the control's own corner, so they are moved to window coordinates
    // first: (0, 0, 30, 20) for a control at (100, 50) becomes (100, 50, 30, 20).
    const Rectangle clipped(p.absolute.x + p.clipBounds.x, p.absolute.y + p.clipBounds.y, p.clipBounds.width,
                            p.clipBounds.height);
    if (!near(clipped, absoluteClip))
        notes->add(describe(p) + " shows " + text(clipped) + ", where it lies inside its ancestors' content areas " +
                   text(absoluteClip));
    if (!near(p.clip, clip))
        notes->add(describe(p) + " cuts its content to " + text(p.clip) + ", where its content area lies inside its "
                   "ancestors' " + text(clip));
}

// Whether a parent of a flow container sized across, or a container up the chain that offers it the room its
// own parent offered it (its width follows its children), scrolls across: then nothing limits the rows.
bool offersNoLimit(const Container* parent)
{
    const Axis across{true};
    // Climbs as long as the width of each container follows its children. A flow in a box sized to
    // its children, itself in a box that scrolls across, has no limit; a box with a given width in
    // between sets one.
    for (const Container* p = parent; p; p = p->getParent())
    {
        if (across.scrolls(p))
            return true;
        if (!across.followsChildren(p))
            return false;
    }
    return false;
}

// Where a flow container sized across stands against what its parent offers: no wider than a parent whose
// width is given offers (its content area, or the window's), unless one of its children alone is wider; in one
// row where a parent that scrolls across offers no limit.
void checkFlowOffer(const Placed& p, Notes* notes)
{
    const Control* child = p.control;
    const Container* parent = child->getParent();
    // The cast here and the one to FlowLayout below rely on the caller, which passes only
    // containers with a flow layout.
    const Container* flow = static_cast<const Container*>(child);
    if (parent && offersNoLimit(parent))
    {
        // As wide as one row holding all its children: each after its left margin, then its width, its right
        // margin and the spacing (one aligned across counts there too, though its alignment places it).
        const Layout* layout = const_cast<Container*>(flow)->getLayout();
        const float spacing = static_cast<float>(static_cast<const FlowLayout*>(layout)->getHorizontalSpacing());
        // x is where the next child begins and row the furthest right edge so far. Two children 50
        // wide with margins of 5 and a spacing of 10: x = 5, row = 55, x = 70, then x = 75 and row
        // = 125. The last right margin and spacing are not counted.
        float x = 0.0f;
        float row = 0.0f;
        for (const Control* grandchild : flow->getControls())
        {
            if (!grandchild->isVisible())
                continue;
            const Theme::SideRegions& margin = grandchild->getMargin();
            x += margin.left;
            // An aligned child takes up room for those after it but is not required to fit at its
            // place in the row, since its alignment puts it elsewhere.
            if (!Axis{true}.aligned(grandchild))
                row = std::max(row, x + grandchild->getWidth());
            x += grandchild->getWidth() + margin.right + spacing;
        }
        const float width = Inside::content(child).width;
        // Only too narrow a flow is reported: below this width the children cannot stand in one
        // row.
        if (width < row - 1e-3f * std::max(1.0f, row))
            notes->add(describe(p) + ", a flow sized across in a parent that scrolls across, is " +
                       std::to_string(width) + " pixels wide inside, less than the " + std::to_string(row) +
                       " of one row of its children: it wraps them");
        return;
    }
    // Without a parent the flow is the form itself, and the window makes the offer. A parent sized
    // to its children or by a fraction gives no fixed width to measure against.
    const bool given = !parent || (!(parent->getAutoSize() & Control::AUTO_SIZE_WIDTH) && !parent->isWidthPercentage());
    if (!given)
        return;
    const float offer = parent ? Inside::content(parent).width : Game::getInstance()->getViewport().width;
    float widest = 0.0f;
    for (const Control* grandchild : flow->getControls())
    {
        if (!grandchild->isVisible())
            continue;
        const Theme::SideRegions& margin = grandchild->getMargin();
        // The width the flow needs even with one child to a row; here both margins count.
        widest = std::max(widest, margin.left + grandchild->getWidth() + margin.right);
    }
    const float slack = 1e-3f * std::max(1.0f, offer);
    // Both conditions must hold. With an offer of 200 and a widest child of 260, a content width
    // of 260 is accepted because no wrapping can make it narrower, while 300 is reported.
    if (p.bounds.right() > offer + slack && Inside::content(child).width > widest + slack)
        notes->add(describe(p) + ", a flow sized across, reaches " + text(p.bounds) + " past the " +
                   std::to_string(offer) + " pixels its parent offers");
}

// "" when a complete layout is sound as well: every visible child of a container that holds its children on an
// axis lies inside its content area there with its own size (not zero where it has content), unless its own
// keys put it outside or its size is a fraction it takes of the container; every child of a scrolling
// container can be scrolled into view on the axes it scrolls; each control shows where it lies inside its
// ancestors' content areas; no control with content is cut to nothing unless a container whose size is given,
// or that scrolls that way, cuts it, or its own keys do; and a flow container sized across is no wider than its
// parent offers, unless one child alone is wider, and in one row where a parent scrolling across offers no limit.
std::string checkSoundness(const Form* form)
{
    std::vector<Placed> placed;
    collect(form, &placed);
    Notes notes;
    const auto note = [&notes](const std::string& line) { notes.add(line); };
    for (const Placed& p : placed)
    {
        const Control* child = p.control;
        const Container* parent = child->getParent();
        if (parent && parent->isVisibleInHierarchy())
        {
            const Rectangle& box = Inside::content(parent);
            for (const Axis axis : {Axis{true}, Axis{false}})
            {
                // A container that does not hold its children on this axis may cut them, so there
                // is nothing to require.
                if (!holdsChildren(parent, axis) || placedOutside(child, parent, axis))
                    continue;
                const float room = axis.size(box);
                const float low = axis.position(p.bounds);
                const float size = axis.size(p.bounds);
                const float slack = 1e-3f * std::max(1.0f, std::fabs(room));
                const std::string where = describe(p) + " in " + parent->getType() + " '" + parent->getId() +
                                          "', which holds its children " + axis.name() + ": ";
                // A fraction of the container from a given place on reaches past it by that place.
                const float over = takesFraction(child, parent, axis) ? offsetGiven(child, parent, axis, room) : 0.0f;
                // A child 100% wide placed at 20 in a container with 200 pixels of room ends at
                // 220. over is then 20, so it passes; without the fraction over is 0 and the same
                // bounds are reported.
                if (low < -slack - over || low + size > room + slack + over)
                    note(where + "bounds " + text(p.bounds) + " reach outside its content area " + text(box));
                // Only a size that comes from the content or from a fraction must be above 0. A
                // pixel size of 0 is the form's own choice.
                if (hasContent(child) && !(size > 0.0f) && (axis.sizedByChildren(child) || axis.fractionSized(child)))
                    note(where + "it has content and no size: bounds " + text(p.bounds));
            }
            if (parent->getScroll() != Container::SCROLL_NONE)
                checkReach(p, parent, &notes);
        }
        checkClip(p, &notes);
        // Having content and showing none of it is no fault in itself: unexplainedCut looks for a
        // reason first, and only a missing one is noted.
        if (hasContent(child) && empty(p.clipBounds))
        {
            const std::string why = unexplainedCut(child);
            if (!why.empty())
                note(why);
        }
        // These conditions are also what checkFlowOffer's casts depend on: a container, with a
        // flow layout, sized to its children across and not by a fraction.
        if (child->isContainer() && (child->getAutoSize() & Control::AUTO_SIZE_WIDTH) &&
            layoutOf(static_cast<const Container*>(child)) == Layout::LAYOUT_FLOW && !child->isWidthPercentage())
            checkFlowOffer(p, &notes);
    }
    return notes.text();
}

std::string stepText(const std::vector<std::string>& step)
{
    std::string out;
    for (const std::string& line : step)
        out += (out.empty() ? "" : "; ") + line;
    return out;
}

}

/** Applies change lines to one form; the CLICK reactions it registers live as long as it does. */
class FormChanger
{
public:
    explicit FormChanger(Form* form) : _form(form) {}

    // Not copied, because each Reaction keeps a pointer back to the changer that made it.
    FormChanger(const FormChanger&) = delete;
    FormChanger& operator=(const FormChanger&) = delete;

    void apply(const std::string& line)
    {
        // A line that is empty, has an unknown operation, names a control that is gone or has too
        // few words does nothing. Shrinking depends on this: it takes controls and steps away
        // while later lines still name them.
        const std::vector<std::string> w = words(line);
        if (w.empty())
            return;
        const std::string& op = w[0];
        // Handled before the lookup below, since its second word is a width and not the id of a
        // control.
        if (op == "viewport" && w.size() >= 3)
        {
            const float width = std::strtof(w[1].c_str(), nullptr);
            const float height = std::strtof(w[2].c_str(), nullptr);
            Game::getInstance()->setViewport(Rectangle(0.0f, 0.0f, width, height));
            Form::dispatchResizeEvent(static_cast<unsigned int>(width), static_cast<unsigned int>(height));
            return;
        }
        if (w.size() < 2)
            return;
        Control* control = find(w[1]);
        if (!control)
            return;
        // Taken for the rest of the line, because removing or moving the control takes it out of
        // the parent that holds it while it is still in use here.
        const RefHold hold(control);
        Container* container = control->isContainer() ? static_cast<Container*>(control) : nullptr;
        // Numbers left out count as 0, so "visible label1" hides the control and "margin label1 4"
        // sets the other three sides to 0.
        const auto number = [&w](size_t i) { return i < w.size() ? std::strtof(w[i].c_str(), nullptr) : 0.0f; };
        bool percentage = false;
        if (op == "text" && isTextControl(control))
        {
            // Taken from the line and not from the words, so spaces inside the text survive. With
            // nothing after the id the text becomes empty.
            static_cast<Label*>(control)->setText(unescape(restAfter(line, 2)).c_str());
        }
        else if ((op == "size" || op == "position") && w.size() >= 4)
        {
            // The percentage flag is shared by both coordinates, so the first one has to be
            // applied before the second is read. "size label1 50% 20" sets half the parent's width
            // and a height of 20 pixels.
            const float a = coordinate(w[2], &percentage);
            op == "size" ? control->setWidth(a, percentage) : control->setX(a, percentage);
            const float b = coordinate(w[3], &percentage);
            op == "size" ? control->setHeight(b, percentage) : control->setY(b, percentage);
        }
        else if (op == "width" && w.size() >= 3)
        {
            const float a = coordinate(w[2], &percentage);
            control->setWidth(a, percentage);
        }
        else if (op == "height" && w.size() >= 3)
        {
            const float a = coordinate(w[2], &percentage);
            control->setHeight(a, percentage);
        }
        else if (op == "autoSize" && w.size() >= 3)
        {
            control->setAutoSize(autoSizeNamed(w[2]));
        }
        else if (op == "alignment" && w.size() >= 3)
        {
            control->setAlignment(Control::getAlignment(w[2].c_str()));
        }
        else if (op == "visible")
        {
            control->setVisible(number(2) != 0.0f);
        }
        else if (op == "enabled")
        {
            control->setEnabled(number(2) != 0.0f);
        }
        else if (op == "margin")
        {
            control->setMargin(number(2), number(3), number(4), number(5));
        }
        else if (op == "padding")
        {
            control->setPadding(number(2), number(3), number(4), number(5));
        }
        else if (op == "border")
        {
            // The word after the four sides is a mask of control states, as in "border button2 1 1
            // 1 1 4". Without it the border is set for all states.
            const unsigned char states = w.size() > 6 ? static_cast<unsigned char>(number(6)) : Control::STATE_ALL;
            control->setBorder(number(2), number(3), number(4), number(5), states);
        }
        else if (op == "fontSize")
        {
            control->setFontSize(static_cast<unsigned int>(number(2)));
        }
        else if (op == "font")
        {
            // The engine's font, or none.
            Font* font = number(2) != 0.0f ? Font::create("res/Font.gpb") : nullptr;
            control->setFont(font);
            if (font)
                font->release();
        }
        else if (op == "layout" && container && w.size() >= 3)
        {
            container->setLayout(layoutNamed(w[2]));
        }
        else if (op == "scroll" && container && w.size() >= 3)
        {
            // A change line carries only the end of the name: BOTH becomes SCROLL_BOTH. Layout and
            // autoSize lines shorten their names in the same way.
            container->setScroll(Container::getScroll(("SCROLL_" + w[2]).c_str()));
        }
        else if (op == "scrollTo" && container)
        {
            container->setScrollPosition(Vector2(number(2), number(3)));
        }
        else if (op == "checked" && std::strcmp(control->getType(), "checkBox") == 0)
        {
            static_cast<CheckBox*>(control)->setChecked(number(2) != 0.0f);
        }
        else if (op == "checked" && std::strcmp(control->getType(), "radioButton") == 0)
        {
            static_cast<RadioButton*>(control)->setSelected(number(2) != 0.0f);
        }
        else if (op == "valueText" && std::strcmp(control->getType(), "slider") == 0)
        {
            static_cast<Slider*>(control)->setValueTextVisible(number(2) != 0.0f);
        }
        else if (op == "style" && w.size() >= 3 && control->getTheme())
        {
            // A name the theme has no style for changes nothing.
            if (Theme::Style* style = control->getTheme()->getStyle(w[2].c_str()))
                control->setStyle(style);
        }
        else if (op == "zIndex")
        {
            control->setZIndex(static_cast<int>(number(2)));
        }
        else if (op == "focus")
        {
            control->setFocus();
        }
        else if (op == "click" || op == "press" || op == "hover")
        {
            pointAt(control, op);
        }
        else if (op == "remove" && control->getParent())
        {
            control->getParent()->removeControl(control);
        }
        else if ((op == "move" || op == "insert") && w.size() >= 3)
        {
            Control* target = find(w[2]);
            // A control cannot go into itself, which would make a loop of parents; such a line is
            // dropped.
            if (!target || !target->isContainer() || target == control || target->isChild(control))
                return;
            Container* parent = static_cast<Container*>(target);
            if (op == "move")
                parent->addControl(control);
            else
                parent->insertControl(control, static_cast<unsigned int>(number(3)));
        }
        else if (op == "add" && container && w.size() >= 4)
        {
            add(container, w);
        }
        else if (op == "onClick")
        {
            // The control is given a plain pointer to the reaction, so _reactions has to keep it
            // alive. Each one is allocated by itself, so its address stays the same when the
            // vector grows.
            _reactions.emplace_back(new Reaction(this, restAfter(line, 2)));
            control->addListener(_reactions.back().get(), Control::Listener::CLICK);
        }
    }

private:
    class Reaction : public Control::Listener
    {
    public:
        Reaction(FormChanger* changer, const std::string& change) : _changer(changer), _change(change) {}

        void controlEvent(Control*, EventType evt) override
        {
            // Runs while the event is being handled, so when a click line caused it, apply is
            // entered again before its first call has returned.
            if (evt == CLICK)
                _changer->apply(_change);
        }

    private:
        FormChanger* _changer;
        std::string _change;
    };

    Control* find(const std::string& id) const
    {
        // The form answers to its own id as well, which lets lines such as "size form 400 300"
        // change it.
        if (id == _form->getId())
            return _form;
        return _form->getControl(id.c_str());
    }

    // The mouse moves to the middle of the part of the control that shows, then a click presses and lets go
    // there, a press only presses.
    static void pointAt(Control* control, const std::string& op)
    {
        const Rectangle& absolute = control->getAbsoluteBounds();
        const Rectangle& shown = control->getClipBounds();
        // With nothing of the control showing there is no point that would hit it, so no event is
        // sent at all.
        if (!(shown.width > 0.0f) || !(shown.height > 0.0f))
            return;
        // The visible part counts from the control's own corner: a control at (100, 50) that shows
        // (0, 0, 30, 20) is hit at (115, 60).
        const int x = static_cast<int>(absolute.x + shown.x + shown.width * 0.5f);
        const int y = static_cast<int>(absolute.y + shown.y + shown.height * 0.5f);
        Platform::mouseEventInternal(Mouse::MOUSE_MOVE, x, y, 0);
        if (op == "hover")
            return;
        Platform::mouseEventInternal(Mouse::MOUSE_PRESS_LEFT_BUTTON, x, y, 0);
        if (op == "click")
            Platform::mouseEventInternal(Mouse::MOUSE_RELEASE_LEFT_BUTTON, x, y, 0);
    }

    static void add(Container* parent, const std::vector<std::string>& w)
    {
        // Turns the words back into a form description. "add form label label7 size=40,20
        // text=Added" becomes a label namespace named label7 with the lines "size = 40,20" and
        // "text = Added". Values cannot hold spaces, because the line was split at them.
        std::string text = w[2] + " " + w[3] + "\n{\n";
        for (size_t i = 4; i < w.size(); ++i)
        {
            // Split at the first equals sign, so a value may contain more of them; a word without
            // one is skipped.
            const size_t equals = w[i].find('=');
            if (equals != std::string::npos)
                text += w[i].substr(0, equals) + " = " + w[i].substr(equals + 1) + "\n";
        }
        text += "}\n";
        // root owns the description read from it and has to live until the control has been
        // created.
        const std::unique_ptr<Properties> root = parseProperties(text);
        Properties* description = root ? root->getNextNamespace() : nullptr;
        if (!description)
            return;
        Control* made = ControlFactory::getInstance()->createControl(w[2].c_str(), parent->getStyle(), description);
        if (!made)
            return;
        parent->addControl(made);
        // Gives up the reference that came with creating the control; from here on its parent
        // keeps it.
        made->release();
    }

    // Not owned; the form has to be alive whenever a line is applied.
    Form* _form;
    std::vector<std::unique_ptr<Reaction>> _reactions;
};

LayoutCheck::LayoutCheck(const TempDir& folder) : _folder(folder)
{
}

// Defined here because FormChanger is a complete type only in this file, and destroying the
// changer needs that.
LayoutCheck::~LayoutCheck() = default;

// The caller gets the form and has to release it, also when failure is set: then it is in the
// state that failed. Null is returned only when the form does not load.
Form* LayoutCheck::load(const FormCase& formCase, std::string* failure) const
{
    failure->clear();
    const std::string path = _folder.write("check.form", formCase.form);
    Form* form = Form::create(path.c_str());
    if (!form)
    {
        *failure = "the form does not load";
        return nullptr;
    }
    // The reactions of the last case go now: its form is gone.
    _changer.reset(new FormChanger(form));
    FormChanger* changer = _changer.get();
    *failure = checkAgainstCompleteLayout(form) + checkSoundness(form);
    if (!failure->empty())
    {
        *failure = "on load:" + *failure;
        return form;
    }
    for (size_t i = 0; i < formCase.steps.size(); ++i)
    {
        // All lines of a step are applied before a single update, so several changes have to be
        // worked in by the same frame.
        for (const std::string& line : formCase.steps[i])
            changer->apply(line);
        // This one frame is what is being tested. The check after it leaves the form completely
        // laid out, so a failure belongs to the latest step and not to one before it.
        form->update(0.0f);
        *failure = checkAgainstCompleteLayout(form) + checkSoundness(form);
        // Stops at the first step that fails. Steps are numbered from 1 in the text, and the lines
        // are repeated in it.
        if (!failure->empty())
        {
            *failure = "after step " + std::to_string(i + 1) + " (" + stepText(formCase.steps[i]) + "):" + *failure;
            return form;
        }
    }
    return form;
}

std::string LayoutCheck::run(const FormCase& formCase) const
{
    std::string failure;
    LogCapture quiet;
    Form* form = load(formCase, &failure);
    if (form)
        form->release();
    // Focus is held by the class and not by one form, so it is cleared to keep it from reaching
    // the next case.
    Form::clearFocus();
    return failure;
}

bool LayoutCheck::failsInChild(const FormCase& formCase) const
{
    // Output still buffered would be copied into the child and could then be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    // Without a child process the case runs right here, where a crash would end the whole test
    // program.
    if (child < 0)
        return run(formCase).empty() == false;
    if (child == 0)
    {
        // A case that hangs fails too.
        alarm(60);
        // _exit leaves out the exit handlers and static destructors copied from the parent, which
        // are the parent's to run. If the alarm goes off first, its signal ends the child.
        _exit(run(formCase).empty() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Only a normal exit with 0 is a pass. A crash, or the alarm's signal, is no normal exit and
    // so counts as a failure.
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// --- Cases as text ------------------------------------------------------------

namespace
{

void render(const FormNode& node, const std::string& indent, std::string* out)
{
    *out += indent + node.type + " " + node.id + "\n" + indent + "{\n";
    // Each level adds four spaces: the form's own keys and children stand at 4, the keys of those
    // children at 8.
    const std::string inner = indent + "    ";
    for (const std::string& key : node.keys)
    {
        // A namespace key spans lines: each is indented.
        std::istringstream lines(key);
        // A margin key, for one, holds its name, the braces and four values in one string with
        // line breaks. Splitting it lets each line get the indent of its node.
        for (std::string line; std::getline(lines, line);)
            *out += inner + line + "\n";
    }
    for (const FormNode& child : node.children)
        render(child, inner, out);
    *out += indent + "}\n";
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        // The result is pasted into C++ source. A change holding a backslash and an n is written
        // with two backslashes, so the compiler gives the same two characters back for unescape to
        // read.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

}

FormCase GeneratedCase::toCase() const
{
    FormCase formCase;
    // The form's text is built anew from the tree each time, which is what lets shrinking edit
    // nodes and keys instead of text.
    render(root, "", &formCase.form);
    formCase.steps = steps;
    return formCase;
}

std::string GeneratedCase::asTableRow() const
{
    const FormCase formCase = toCase();
    // The form goes into a raw string literal, so its line breaks and quotes need no escaping. The
    // steps are ordinary literals and go through quoted.
    std::string row = "{\"(describe the fault)\",\n R\"(" + formCase.form + ")\",\n {";
    for (size_t i = 0; i < steps.size(); ++i)
    {
        // Two steps come out as {"size form 300 200", "focus form"}, {"hover form"}: a comma
        // before every step and every change but the first.
        row += i ? ", {" : "{";
        for (size_t j = 0; j < steps[i].size(); ++j)
            row += (j ? ", " : "") + quoted(steps[i][j]);
        row += "}";
    }
    return row + "}},";
}

// --- Random forms -------------------------------------------------------------

namespace
{

const char* const ALIGNMENT_NAMES[] = {
    "ALIGN_LEFT",          "ALIGN_HCENTER",         "ALIGN_RIGHT",          "ALIGN_TOP",
    "ALIGN_VCENTER",       "ALIGN_BOTTOM",          "ALIGN_TOP_LEFT",       "ALIGN_VCENTER_LEFT",
    "ALIGN_BOTTOM_LEFT",   "ALIGN_TOP_HCENTER",     "ALIGN_VCENTER_HCENTER", "ALIGN_BOTTOM_HCENTER",
    "ALIGN_TOP_RIGHT",     "ALIGN_VCENTER_RIGHT",   "ALIGN_BOTTOM_RIGHT"};
// The ends of the names only: form keys put AUTO_SIZE_ in front, while change lines use them as
// they are. The layout and scroll names below work the same way.
const char* const AUTO_SIZE_NAMES[] = {"NONE", "WIDTH", "HEIGHT", "BOTH"};
const char* const LAYOUT_NAMES[] = {"FLOW", "VERTICAL", "ABSOLUTE"};
const char* const SCROLL_NAMES[] = {"NONE", "HORIZONTAL", "VERTICAL", "BOTH"};
const char* const TEXTS[] = {"OK", "Score: 12345", "Next level", "A longer line of text", "x", ""};
// The doubled backslashes leave a backslash and an n in the change line, which must stay one line
// until unescape reads it.
const char* const CHANGED_TEXTS[] = {"OK", "Score: 99", "A much longer line of text than before", "",
                                     "Two\\nlines", "Three\\nshort\\nlines"};
const char* const LEAF_TYPES[] = {"label", "button", "checkBox", "radioButton", "textBox", "slider", "image",
                                  "joystick"};

// Draws one random case. All choices come from one generator, so a seed gives the same case again
// in the same build, and adding or moving a draw changes everything after it. Beside the case it
// keeps _entries, a model of which controls live and where, updated as lines are written, so that
// later lines can pick fitting targets. One object makes one case, as the model is not reset.
class FormGenerator
{
public:
    explicit FormGenerator(std::uint32_t seed) : _random(seed) {}

    GeneratedCase make()
    {
        GeneratedCase made;
        made.root.type = "form";
        made.root.id = "form";
        made.root.keys.push_back("theme = res/ui/default.theme");
        // The form's empty parent id is what ends the climb in inside().
        _entries.push_back({"form", "form", "", true});
        commonKeys(&made.root, true);
        containerKeys(&made.root);
        // 3 to 28 controls, shared by the whole tree. It is an upper limit, as containers may draw
        // fewer children.
        int budget = 3 + static_cast<int>(below(26));
        children(&made.root, 0, &budget);

        // 3 to 12 steps.
        const unsigned int steps = 3 + below(10);
        for (unsigned int i = 0; i < steps; ++i)
        {
            std::vector<std::string> step;
            // One change in 70% of the steps, two in 24% (80% of the rest) and three in 6%.
            const unsigned int count = chance(70) ? 1 : chance(80) ? 2 : 3;
            for (unsigned int j = 0; j < count; ++j)
                changes(&step);
            made.steps.push_back(step);
        }
        return made;
    }

private:
    struct Entry
    {
        std::string id;
        std::string type;
        std::string parent;
        // Removed controls stay in the list with this set to false, so that looking up a parent id
        // still finds an entry.
        bool alive;
    };

    // 0 to n - 1, so below(6) gives 0 to 5. For n = 0 it gives 0 without drawing a number.
    unsigned int below(unsigned int n) { return n ? static_cast<unsigned int>(_random() % n) : 0u; }
    bool chance(unsigned int percent) { return below(100) < percent; }

    template <size_t N>
    const char* pick(const char* const (&items)[N])
    {
        return items[below(N)];
    }

    std::string number(unsigned int limit) { return std::to_string(below(limit)); }

    // Pixels below limit, or a fraction from 5% to 100%.
    std::string coordinate(unsigned int limit)
    {
        return chance(25) ? std::to_string(5 + below(96)) + "%" : number(limit);
    }

    std::string sides()
    {
        return number(13) + " " + number(13) + " " + number(13) + " " + number(13);
    }

    std::string newId(const std::string& type)
    {
        // The counter is never set back, so an id is not used twice, even after its control was
        // removed. Containers are named like box4, other controls after their type, like label5.
        return (type == "container" ? std::string("box") : type) + std::to_string(_next++);
    }

    void commonKeys(FormNode* node, bool root)
    {
        std::vector<std::string>& keys = node->keys;
        if (chance(root ? 10 : 30))
            keys.push_back("position = " + coordinate(200) + ", " + coordinate(200));
        // One draw picks one of four exclusive cases: both sizes in 50%, only the width in 8%,
        // only the height in 8% and no size key in 34%.
        const unsigned int size = below(100);
        if (size < 50)
            keys.push_back("size = " + coordinate(root ? 800 : 320) + ", " + coordinate(root ? 600 : 120));
        else if (size < 58)
            keys.push_back("width = " + coordinate(root ? 800 : 320));
        else if (size < 66)
            keys.push_back("height = " + coordinate(root ? 600 : 120));
        if (chance(20))
            keys.push_back(std::string("autoSize = AUTO_SIZE_") + pick(AUTO_SIZE_NAMES));
        if (chance(4))
            keys.push_back("autoWidth = true");
        if (chance(4))
            keys.push_back("autoHeight = true");
        if (chance(30))
            keys.push_back(std::string("alignment = ") + pick(ALIGNMENT_NAMES));
        if (chance(20))
            keys.push_back("margin\n{\n    top = " + number(13) + "\n    bottom = " + number(13) + "\n    left = " +
                           number(13) + "\n    right = " + number(13) + "\n}");
        if (chance(15))
            keys.push_back("padding\n{\n    top = " + number(13) + "\n    bottom = " + number(13) + "\n    left = " +
                           number(13) + "\n    right = " + number(13) + "\n}");
        // The root starts visible and enabled: a hidden form would leave nothing to lay out.
        if (!root && chance(4))
            keys.push_back("visible = false");
        if (!root && chance(4))
            keys.push_back("enabled = false");
        if (chance(10))
            keys.push_back("fontSize = " + std::to_string(8 + below(25)));
    }

    void containerKeys(FormNode* node)
    {
        // Styles whose states draw borders of other widths.
        if (chance(15))
            node->keys.push_back(std::string("style = ") + (chance(50) ? "Button" : "TextBox"));
        // A quarter of the containers get no layout key at all, which tests the default.
        if (chance(75))
        {
            const std::string type = std::string("LAYOUT_") + pick(LAYOUT_NAMES);
            if (chance(15))
                node->keys.push_back("layout\n{\n    type = " + type + "\n    spacing = " + number(9) +
                                     "\n    horizontalSpacing = " + number(9) + "\n    verticalSpacing = " +
                                     number(9) + "\n}");
            else
                node->keys.push_back("layout = " + type);
        }
        if (chance(25))
            node->keys.push_back(std::string("scroll = SCROLL_") + pick(SCROLL_NAMES));
    }

    void typeKeys(FormNode* node)
    {
        // Keys that only one type understands; a container gets none here, its own come from
        // containerKeys.
        const std::string& type = node->type;
        if (type == "slider")
        {
            node->keys.push_back("min = 0");
            node->keys.push_back("max = 100");
            node->keys.push_back("value = " + number(101));
            if (chance(30))
                node->keys.push_back("valueTextVisible = true");
        }
        else if (type == "image")
        {
            node->keys.push_back("path = res/ui/default.png");
            if (chance(30))
                node->keys.push_back("srcRegion = 144, 32, 20, 20");
        }
        else if (type == "joystick")
        {
            node->keys.push_back("radius = " + std::to_string(8 + below(30)));
            if (chance(30))
                node->keys.push_back("relative = true");
        }
        else if (type != "container" && chance(75))
        {
            node->keys.push_back(std::string("text = ") + pick(TEXTS));
        }
    }

    void children(FormNode* parent, int depth, int* budget)
    {
        // 0 to 5 children, fewer once the budget is spent. The budget is a pointer, so what a
        // nested container uses up is gone for its later siblings as well.
        const unsigned int count = below(6);
        for (unsigned int i = 0; i < count && *budget > 0; ++i)
        {
            --*budget;
            FormNode child;
            // Containers are drawn only at depths 0 to 2, so at most three are nested below the
            // form and the recursion ends.
            child.type = depth < 3 && chance(30) ? "container" : pick(LEAF_TYPES);
            child.id = newId(child.type);
            // Recorded before the child's own children are drawn, so that a parent stands before
            // them in the list.
            _entries.push_back({child.id, child.type, parent->id, true});
            commonKeys(&child, false);
            typeKeys(&child);
            if (child.type == "container")
            {
                containerKeys(&child);
                children(&child, depth + 1, budget);
            }
            // The child is copied into its parent, so this has to wait until its keys and children
            // are complete.
            parent->children.push_back(child);
        }
    }

    bool inside(const Entry& entry, const std::string& ancestor) const
    {
        // Climbs from parent to parent up to the form, whose parent is empty. An entry is not
        // inside itself. The lookup always succeeds because entries are never erased.
        for (std::string parent = entry.parent; !parent.empty();)
        {
            if (parent == ancestor)
                return true;
            parent = find(parent)->parent;
        }
        return false;
    }

    const Entry* find(const std::string& id) const
    {
        // The pointer returned goes into _entries and holds only until the next entry is added.
        for (const Entry& entry : _entries)
        {
            if (entry.id == id)
                return &entry;
        }
        return nullptr;
    }

    // A living control (the form included) that keep accepts; null when none does.
    const Entry* living(const std::function<bool(const Entry&)>& keep)
    {
        std::vector<const Entry*> found;
        for (const Entry& entry : _entries)
        {
            if (entry.alive && keep(entry))
                found.push_back(&entry);
        }
        return found.empty() ? nullptr : found[below(static_cast<unsigned int>(found.size()))];
    }

    static bool isText(const Entry& entry)
    {
        // The same types that isTextControl accepts, so a text line drawn for such a control has
        // an effect.
        return entry.type == "label" || entry.type == "button" || entry.type == "checkBox" ||
               entry.type == "radioButton" || entry.type == "textBox" || entry.type == "slider";
    }

    static bool isContainer(const Entry& entry) { return entry.type == "container" || entry.type == "form"; }

    // A change that leaves the tree's shape alone, for reactions, which run at no known step.
    std::string lookChange(const Entry& target)
    {
        const std::string& id = target.id;
        // Twelve equal chances. For a target without text the first three cases all give a size
        // line, which makes that a quarter of its changes.
        switch (below(12))
        {
        case 0:
        case 1:
            if (isText(target))
                return std::string("text ") + id + " " + pick(CHANGED_TEXTS);
            return "size " + id + " " + coordinate(320) + " " + coordinate(120);
        case 2:
            return "size " + id + " " + coordinate(320) + " " + coordinate(120);
        case 3:
            return chance(50) ? "width " + id + " " + coordinate(320) : "height " + id + " " + coordinate(120);
        case 4:
            return "position " + id + " " + coordinate(200) + " " + coordinate(200);
        case 5:
            return std::string("autoSize ") + id + " " + pick(AUTO_SIZE_NAMES);
        case 6:
            return std::string("alignment ") + id + " " + pick(ALIGNMENT_NAMES);
        case 7:
            return "visible " + id + " " + (chance(50) ? "0" : "1");
        case 8:
            if (chance(25))
            {
                // The states' bits: all, or those a press, a focus or a hover shows.
                static const char* const MASKS[] = {"31", "2", "4", "16", "22"};
                return "border " + id + " " + sides() + " " + pick(MASKS);
            }
            return (chance(50) ? "margin " : "padding ") + id + " " + sides();
        case 9:
            if (chance(20))
                return "font " + id + " " + (chance(50) ? "0" : "1");
            return "fontSize " + id + " " + std::to_string(8 + below(25));
        case 10:
            // Scroll positions are written as negative numbers, since the content moves up and to
            // the left as it scrolls.
            if (isContainer(target) && chance(30))
                return "scrollTo " + id + " -" + number(200) + " -" + number(200);
            if (isContainer(target))
                return chance(50) ? std::string("layout ") + id + " " + pick(LAYOUT_NAMES)
                                  : std::string("scroll ") + id + " " + pick(SCROLL_NAMES);
            // Reached by targets that are no containers.
            return "enabled " + id + " " + (chance(50) ? "0" : "1");
        default:
            if (target.type == "checkBox" || target.type == "radioButton")
                return "checked " + id + " " + (chance(50) ? "0" : "1");
            if (target.type == "slider")
                return "valueText " + id + " " + (chance(50) ? "0" : "1");
            if (chance(50))
            {
                static const char* const STYLES[] = {"Label", "Button", "CheckBox", "TextBox", "Container", "Form"};
                return std::string("style ") + id + " " + pick(STYLES);
            }
            return "zIndex " + id + " " + number(8);
        }
    }

    std::string addedKeys(const std::string& type)
    {
        // Much like commonKeys, but as words of one line: each begins with a space and none has a
        // space inside, because add splits the line there. This is why the texts are "Added" and
        // "Score:1".
        std::string keys;
        if (chance(60))
            keys += " size=" + coordinate(320) + "," + coordinate(120);
        if (chance(25))
            keys += " position=" + coordinate(200) + "," + coordinate(200);
        if (chance(20))
            keys += std::string(" autoSize=AUTO_SIZE_") + pick(AUTO_SIZE_NAMES);
        if (chance(25))
            keys += std::string(" alignment=") + pick(ALIGNMENT_NAMES);
        if (type == "container")
        {
            if (chance(75))
                keys += std::string(" layout=LAYOUT_") + pick(LAYOUT_NAMES);
            if (chance(25))
                keys += std::string(" scroll=SCROLL_") + pick(SCROLL_NAMES);
        }
        else if (type == "slider")
        {
            keys += " min=0 max=100 value=" + number(101);
        }
        else if (type == "image")
        {
            keys += " path=res/ui/default.png";
        }
        else if (type == "joystick")
        {
            keys += " radius=" + std::to_string(8 + below(30));
        }
        else if (chance(75))
        {
            keys += std::string(" text=") + (chance(50) ? "Added" : "Score:1");
        }
        return keys;
    }

    void markRemoved(const std::string& id)
    {
        for (Entry& entry : _entries)
        {
            // Removing a container takes along all that is inside it. Marking some entries first
            // does no harm to the rest, since inside() follows parent ids and does not look at
            // alive.
            if (entry.id == id || (entry.alive && inside(entry, id)))
                entry.alive = false;
        }
    }

    void changes(std::vector<std::string>* step)
    {
        const auto any = [](const Entry&) { return true; };
        const auto notForm = [](const Entry& entry) { return entry.type != "form"; };
        // A kind that finds no target, such as a removal when only the form is left, leads to
        // another draw. Look changes always find one, so the loop comes to an end.
        for (;;)
        {
            // One draw for all kinds: 50% look changes, 5% form sizes, 3% viewports, 4% focus, 5%
            // pointer, 3% onClick, 6% removals, 9% moves and 15% additions.
            const unsigned int kind = below(100);
            if (kind < 50)
            {
                // Never null: the form itself always lives, because only other controls are
                // removed.
                step->push_back(lookChange(*living(any)));
                return;
            }
            if (kind < 55)
            {
                step->push_back("size form " + coordinate(800) + " " + coordinate(600));
                return;
            }
            if (kind < 58)
            {
                step->push_back("viewport " + std::to_string(300 + below(700)) + " " + std::to_string(200 + below(600)));
                return;
            }
            if (kind < 62)
            {
                step->push_back("focus " + living(any)->id);
                return;
            }
            if (kind < 67)
            {
                // "click " is listed twice to make it half of the pointer lines.
                static const char* const POINTER[] = {"click ", "click ", "press ", "hover "};
                step->push_back(pick(POINTER) + living(any)->id);
                return;
            }
            if (kind < 70)
            {
                const Entry* target = living(any);
                // The reaction may change another control than the one clicked. It is only a look
                // change, since the model could not follow a removal that happens at an unknown
                // time.
                step->push_back("onClick " + target->id + " " + lookChange(*living(any)));
                return;
            }
            if (kind < 76)
            {
                const Entry* target = living(notForm);
                if (!target)
                    continue;
                step->push_back("remove " + target->id);
                // Keeps the model in step with the line just written, so later lines do not pick
                // these controls.
                markRemoved(target->id);
                return;
            }
            if (kind < 85)
            {
                const Entry* target = living(notForm);
                if (!target)
                    continue;
                const std::string id = target->id;
                // The new parent must be a container that is neither the control itself nor
                // anything inside it, or the tree would get a loop.
                const Entry* to = living([this, &id](const Entry& entry) {
                    return isContainer(entry) && entry.id != id && !inside(entry, id);
                });
                if (!to)
                    continue;
                const std::string parent = to->id;
                step->push_back(chance(70) ? "move " + id + " " + parent
                                           : "insert " + id + " " + parent + " " + number(5));
                for (Entry& entry : _entries)
                {
                    // Only the moved control gets a new parent; what is inside it still names it
                    // and so comes along.
                    if (entry.id == id)
                        entry.parent = parent;
                }
                return;
            }
            const Entry* parent = living(isContainer);
            // Copied, because the entries added below may move the list and leave the pointer
            // dangling.
            std::string parentId = parent->id;
            // One control in 70% of the cases, otherwise 1 to 4. After "add form container box9"
            // the next line may be "add box9 label label10", which builds a nested tree within one
            // step.
            const unsigned int count = chance(70) ? 1 : 1 + below(4);
            for (unsigned int i = 0; i < count; ++i)
            {
                const std::string type = chance(25) ? "container" : pick(LEAF_TYPES);
                const std::string id = newId(type);
                step->push_back("add " + parentId + " " + type + " " + id + addedKeys(type));
                _entries.push_back({id, type, parentId, true});
                // The next ones go into the new container.
                if (type == "container")
                    parentId = id;
            }
            return;
        }
    }

    std::mt19937 _random;
    std::vector<Entry> _entries;
    int _next = 1;
};

// The nodes below root in pre-order, as paths of child indexes.
void paths(const FormNode& node, std::vector<size_t>* path, std::vector<std::vector<size_t>>* out)
{
    // For a root with children A and C, and B inside A, the paths are {0}, {0, 0} and {1}. Every
    // push is undone, so path comes back as it was given.
    for (size_t i = 0; i < node.children.size(); ++i)
    {
        path->push_back(i);
        out->push_back(*path);
        paths(node.children[i], path, out);
        path->pop_back();
    }
}

FormNode* at(FormNode* root, const std::vector<size_t>& path)
{
    // An empty path gives the root. The indexes must exist in this tree, and the pointer holds
    // only until the child lists above the node change.
    FormNode* node = root;
    for (size_t index : path)
        node = &node->children[index];
    return node;
}

}

GeneratedCase generateFormCase(std::uint32_t seed)
{
    return FormGenerator(seed).make();
}

GeneratedCase shrinkFormCase(const GeneratedCase& failing, const std::function<bool(const FormCase&)>& fails)
{
    // Whatever is in best has been seen to fail, provided the case given does.
    GeneratedCase best = failing;
    const auto tryCandidate = [&fails, &best](const GeneratedCase& candidate) {
        // Any failure is enough, so the smaller case may fail in another way than the first one
        // did.
        if (!fails(candidate.toCase()))
            return false;
        best = candidate;
        return true;
    };
    // Starts over after any success, since a smaller form can make a step needless that was needed
    // before. It ends because each accepted candidate has lost a step, a change, a control or a
    // key.
    for (bool progress = true; progress;)
    {
        progress = false;
        // Whole steps, then single changes, from the last.
        for (size_t i = best.steps.size(); i-- > 0;)
        {
            // Working from the end means that an accepted removal leaves the lower indexes, still
            // to be tried, where they were.
            GeneratedCase candidate = best;
            candidate.steps.erase(candidate.steps.begin() + static_cast<std::ptrdiff_t>(i));
            progress |= tryCandidate(candidate);
        }
        for (size_t i = best.steps.size(); i-- > 0;)
        {
            // The sizes are read again each time because best changes inside the loop. A step with
            // a single change is left alone: removing it is the same as removing the step, which
            // was tried above.
            for (size_t j = best.steps[i].size(); j-- > 0 && i < best.steps.size() && best.steps[i].size() > 1;)
            {
                GeneratedCase candidate = best;
                candidate.steps[i].erase(candidate.steps[i].begin() + static_cast<std::ptrdiff_t>(j));
                progress |= tryCandidate(candidate);
            }
        }
        // Controls with everything inside them, from the last; then a container's place taken by its children.
        std::vector<std::vector<size_t>> nodes;
        std::vector<size_t> path;
        paths(best.root, &path, &nodes);
        // Going backwards through the pre-order reaches children before their container and later
        // siblings before earlier ones, so the paths still to come stay valid after a removal.
        for (size_t n = nodes.size(); n-- > 0;)
        {
            GeneratedCase candidate = best;
            std::vector<size_t> parentPath = nodes[n];
            const size_t index = parentPath.back();
            parentPath.pop_back();
            FormNode* parent = at(&candidate.root, parentPath);
            if (index >= parent->children.size())
                continue;
            parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(index));
            if (tryCandidate(candidate))
            {
                progress = true;
                continue;
            }
            // Starts again from best, as the candidate above has already lost the node. The parent
            // has to be looked up again too, since the assignment may have replaced the nodes it
            // pointed to.
            candidate = best;
            parent = at(&candidate.root, parentPath);
            if (index >= parent->children.size() || parent->children[index].children.empty())
                continue;
            // Copied before the erase, which destroys the container and the children in it. With
            // a, box(b, c) and d, the parent ends up with a, b, c and d.
            std::vector<FormNode> lifted = parent->children[index].children;
            parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(index));
            parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(index), lifted.begin(),
                                    lifted.end());
            progress |= tryCandidate(candidate);
        }
        // Keys, from the last node; the root keeps its theme.
        nodes.clear();
        // Listed anew because the removals above changed the tree; path is empty again after the
        // first listing.
        paths(best.root, &path, &nodes);
        // paths leaves out the root, so its empty path is put in front; n == 0 then means the root
        // below.
        nodes.insert(nodes.begin(), std::vector<size_t>());
        for (size_t n = nodes.size(); n-- > 0;)
        {
            // Generated forms have the theme as the root's first key, so key 0 of the root is not
            // tried.
            const size_t first = n == 0 ? 1 : 0;
            for (size_t k = at(&best.root, nodes[n])->keys.size(); k-- > first;)
            {
                GeneratedCase candidate = best;
                FormNode* node = at(&candidate.root, nodes[n]);
                if (k >= node->keys.size())
                    continue;
                // A key that spans lines, such as a margin, is one entry and goes as a whole.
                node->keys.erase(node->keys.begin() + static_cast<std::ptrdiff_t>(k));
                progress |= tryCandidate(candidate);
            }
        }
    }
    return best;
}

}
}

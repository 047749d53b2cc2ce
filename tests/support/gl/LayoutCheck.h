#ifndef GAMEPLAY_TEST_LAYOUTCHECK_H_
#define GAMEPLAY_TEST_LAYOUTCHECK_H_

#include "ui/Form.h"

#include "TempDir.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/**
 * A form and the changes made to it between frames: the text of a ".form"
 * file, then steps, each a few change lines run before one frame. A change
 * line is an operation, the id of the control it changes ("form" for the
 * form) and its arguments; one naming a control the form does not have (any
 * longer) does nothing:
 *
 *     text a Score: 12345     (the rest of the line; "\n" makes a line break)
 *     size a 30% 20           width a 40    height a 50%    position a 10 50%
 *     autoSize a HEIGHT       alignment a ALIGN_TOP_RIGHT   visible a 0    enabled a 1
 *     margin a 1 2 3 4        padding a 1 2 3 4 (top, bottom, left, right)
 *     border a 1 2 3 4 22     (the states' bits last; every state without them)
 *     fontSize a 24           font a 0 (none; 1 the engine's)
 *     layout a FLOW           scroll a VERTICAL
 *     scrollTo a 0 -40        (the scroll position)
 *     checked a 1             valueText a 1 (a slider's)    zIndex a 3    style a Button
 *     focus a                 click a (the mouse moved to its middle, pressed and let go there)
 *     hover a                 press a (the mouse moved there; pressed, let go at the next click)
 *     remove a                move a list                   insert a list 0
 *     add list label b size=40,20 text=Hi    (a new control from description keys, without spaces)
 *     viewport 640 480        (the window resized)
 *     onClick a <change>      (the change runs in a's CLICK reaction from then on)
 */
class FormChanger;

struct FormCase
{
    std::string form;
    std::vector<std::vector<std::string>> steps;
};

/**
 * Runs form cases in a running game with GL (fonts need textures), writing
 * each form into folder. After loading and after each step's frame, every
 * visible control's bounds, clip bounds, absolute bounds and clip must be
 * finite and equal those of a complete layout of the same form: every control
 * marked dirty, as a window resize does, and laid out frame after frame until
 * nothing moves. The complete layout must be sound too: every visible child
 * of a container that holds its children on an axis (sized to them, or a
 * whole of one that holds them) lies inside its content area there with
 * its own size (not zero where it has text or an image), unless its own
 * keys put it outside or it is a fraction of the container reaching past
 * by its given place; every child of a scrolling container can be scrolled
 * into view on the axes it scrolls; each control shows where it lies
 * inside its ancestors' content areas, and nowhere else; nothing with text
 * or an image is cut to nothing unless a container whose size there is
 * given, or that scrolls that way, or the control's own keys cut it; and a
 * flow container sized across is no wider than a parent whose width is
 * given offers, unless one of its children alone is wider, and holds its
 * children in one row where a parent that scrolls across offers no limit.
 */
class LayoutCheck
{
public:
    explicit LayoutCheck(const TempDir& folder);
    ~LayoutCheck();

    /** "" when the case passes; else what differed, after which step. */
    std::string run(const FormCase& formCase) const;

    /**
     * Runs the case and leaves the form to inspect, laid out as the last
     * frame left it; *failure says what run would. Null when the form does
     * not load.
     */
    Form* load(const FormCase& formCase, std::string* failure) const;

    /**
     * The same as run, in a child process: a crash or a sanitizer's abort
     * fails the case there, and nothing the case does stays in this process.
     */
    bool failsInChild(const FormCase& formCase) const;

private:
    LayoutCheck(const LayoutCheck&) = delete;
    LayoutCheck& operator=(const LayoutCheck&) = delete;

    const TempDir& _folder;
    // Applies the last case's changes; its CLICK reactions live until the next case loads.
    mutable std::unique_ptr<FormChanger> _changer;
};

/** A control of a generated form: its type, id, description lines and children. */
struct FormNode
{
    std::string type;
    std::string id;
    std::vector<std::string> keys;
    std::vector<FormNode> children;
};

/** A generated form and its steps, kept as a tree so that shrinking can take controls and keys away. */
struct GeneratedCase
{
    FormNode root;
    std::vector<std::vector<std::string>> steps;

    FormCase toCase() const;

    /** The case as a row of the layout table, C++ source text. */
    std::string asTableRow() const;
};

/**
 * Random forms on the engine's theme: nested flow, vertical and absolute
 * containers, every control type, pixel and fractional positions and sizes,
 * auto sizes, margins, paddings, alignments and scroll modes; then 3 to 12
 * steps of one or two changes each. The same seed gives the same case.
 */
GeneratedCase generateFormCase(std::uint32_t seed);

/**
 * Takes controls, keys, steps and changes away from a failing case while
 * fails still says it fails, one at a time, until none can go.
 */
GeneratedCase shrinkFormCase(const GeneratedCase& failing, const std::function<bool(const FormCase&)>& fails);

}
}

#endif

// Forms (".form"), loaded with Form::create on a theme held for the whole process, then updated once
// (measured and laid out).

#include "ui/Container.h"
#include "ui/Form.h"
#include "ui/Theme.h"

#include "Shapes.h"

#include <string>
#include <vector>

namespace gameplay
{
namespace scaling
{

namespace
{

const char* const ENGINE_THEME = "res/ui/default.theme";

// Places label i on a grid of 40 columns and 60 rows, 24 by 16 apart: label 41 lands at 24, 16.
// The last cell ends at 958 both ways, inside the form's 1000 x 1000. From label 2,400 on the
// positions repeat, so labels overlap there.
std::string label(const std::string& labelId, unsigned int i, const std::string& styleId = "Label")
{
    return "    label " + labelId + "\n    {\n        style = " + styleId + "\n        position = " +
           std::to_string(i % 40 * 24) + ", " + std::to_string(i / 40 % 60 * 16) +
           "\n        size = 22, 14\n        text = L\n    }\n";
}

// Loads the form written around children on the theme at themePath, held outside the clock; lastId
// is a control the form must have.
Load formLoad(const Folder& folder, const std::string& themePath, const std::string& layout,
              const std::string& children, uint64_t otherBytes, const std::string& lastId)
{
    // The children go inside the form's own block, after its properties, so each string passed in
    // must close every brace it opens.
    const std::string text = "form shape\n{\n    theme = " + themePath + "\n    style = Form\n    size = 1000, 1000\n"
                             "    layout = " + layout + "\n" + children + "}\n";
    const std::string path = folder.write("shape.form", text);
    // The theme is created here, before run exists, so the file at themePath must already be
    // written when this function is called.
    Theme* held = Theme::create(themePath.c_str());
    Load load;
    // The form's text is counted here; otherBytes stands for input in other files, such as a
    // generated theme.
    load.bytes = text.size() + otherBytes;
    load.run = [path, lastId] {
        Form* form = Form::create(path.c_str());
        if (!form)
            return false;
        // No time passes in this update: the elapsed time is zero.
        form->update(0.0f);
        // The lookup must come before the release, since the form may be gone afterwards. Callers
        // pass the control written last, so finding it shows that the form was read to its end.
        const bool found = form->getControl(lastId.c_str()) != nullptr;
        form->release();
        return found;
    };
    // This gives back the reference taken above. The theme may be null if its creation failed,
    // hence the test.
    load.release = [held] {
        if (held)
            held->release();
    };
    return load;
}

}

void addFormShapes(std::vector<Shape>& shapes)
{
    const char* reader = "forms";
    // The same labels are written for each layout, so the three shapes differ only in the layout
    // property. The lambda copies the pointer, which stays valid because it points to a string
    // literal.
    for (const char* layout : {"LAYOUT_ABSOLUTE", "LAYOUT_VERTICAL", "LAYOUT_FLOW"})
    {
        shapes.push_back({reader, std::string("labels of one form, ") + layout, "labels", 500, Needs::GAME,
                          [layout](unsigned int n, const Folder& folder) {
                              std::string children;
                              for (unsigned int i = 0; i < n; ++i)
                                  children += label(id("l", i), i);
                              // The id of the last label is taken from n - 1, so n must be at
                              // least 1; zero would wrap around to the largest unsigned value.
                              return formLoad(folder, ENGINE_THEME, layout, children, 0, id("l", n - 1));
                          }});
    }
    shapes.push_back({reader, "containers of four labels each", "containers", 150, Needs::GAME,
                      [](unsigned int n, const Folder& folder) {
                          std::string children;
                          for (unsigned int i = 0; i < n; ++i)
                          {
                              children += "    container " + id("c", i) + "\n    {\n        style = Container\n"
                                          "        size = 100, 80\n        layout = LAYOUT_VERTICAL\n";
                              // The suffix _0 to _3 keeps the label ids distinct across
                              // containers. Four labels of height 14 take 56 of the container's
                              // 80.
                              for (unsigned int k = 0; k < 4; ++k)
                                  children += "    " + label(id("l", i) + "_" + std::to_string(k), k);
                              children += "    }\n";
                          }
                          return formLoad(folder, ENGINE_THEME, "LAYOUT_FLOW", children, 0,
                                          id("l", n - 1) + "_3");
                      }});
    // Property files nest at most 256 deep: the depth grows from 30 to 240 over the same 10 chains.
    shapes.push_back({reader, "nested containers (10 chains)", "levels", 30, Needs::GAME,
                      [](unsigned int n, const Folder& folder) {
                          std::string children;
                          for (unsigned int c = 0; c < 10; ++c)
                          {
                              // All n blocks are opened before any is closed, which makes each
                              // container the child of the one before it. At n = 30 the ten chains
                              // hold 300 containers. The lines are not indented by depth, so the
                              // text doesn't grow with the square of n.
                              for (unsigned int d = 0; d < n; ++d)
                                  children += "container c" + std::to_string(c) + "_" + std::to_string(d) +
                                              "\n{\n    style = Container\n    size = 100, 100\n";
                              for (unsigned int d = 0; d < n; ++d)
                                  children += "}\n";
                          }
                          // This is the innermost container of the last chain, found only if the
                          // whole depth was read.
                          return formLoad(folder, ENGINE_THEME, "LAYOUT_ABSOLUTE", children, 0,
                                          "c9_" + std::to_string(n - 1));
                      }});
    shapes.push_back({reader, "labels each with a style of its own", "labels", 300, Needs::GAME,
                      [](unsigned int n, const Folder& folder) {
                          std::string theme = "theme\n{\n    texture = res/ui/default.png\n";
                          // One style is written for each label, under the id that label i names
                          // below, so styles and labels grow together.
                          for (unsigned int i = 0; i < n; ++i)
                              theme += "    style " + id("st", i) +
                                       "\n    {\n        stateNormal\n        {\n            font = res/Font.gpb\n"
                                       "            fontSize = 16\n            textColor = #1f2933ff\n        }\n    }\n";
                          theme += "}\n";
                          // The theme has to be on disk before formLoad runs, because that
                          // function opens it at once.
                          const std::string themePath = folder.write("styles.theme", theme);
                          std::string children;
                          for (unsigned int i = 0; i < n; ++i)
                              children += label(id("l", i), i, id("st", i));
                          // The theme's size is passed as otherBytes, since here it grows with n
                          // as the form does.
                          return formLoad(folder, themePath, "LAYOUT_ABSOLUTE", children, theme.size(), id("l", n - 1));
                      }});
}

}
}

#ifndef GAMEPLAY_PLATFORM_ZENITYFILEPANEL_H_
#define GAMEPLAY_PLATFORM_ZENITYFILEPANEL_H_

#include "FilePanelRequest.h"

#include <string>

namespace gameplay
{
namespace platform
{

/**
 * The open and save file panels, shown by running the `zenity` program found
 * on the PATH. Arguments go to it as a vector, never through a shell, so a
 * title or folder may hold any characters.
 */
class ZenityFilePanel
{
public:
    /**
     * Runs the panel and waits for it. Returns the chosen path; "" when the
     * user cancels, and "" with a warning logged when zenity is missing or fails.
     * A saved name without the allowed extension gets it appended.
     */
    static std::string show(const FilePanelRequest& request);

private:
    ZenityFilePanel() = delete;
};

}
}

#endif

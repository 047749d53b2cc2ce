#ifndef GAMEPLAY_PLATFORM_FILEPANELREQUEST_H_
#define GAMEPLAY_PLATFORM_FILEPANELREQUEST_H_

#include <string>

namespace gameplay
{
namespace platform
{

/** What Application::showFilePanel asks the user for. */
struct FilePanelRequest
{
    enum Mode
    {
        /** Choose one existing file. */
        OPEN,
        /** Name a file to write; folders may be created on the way. */
        SAVE
    };

    Mode mode = OPEN;
    std::string title;
    /** Without the dot, e.g. "png"; empty allows every file. */
    std::string allowedExtension;
    /** Folder the panel starts in; empty leaves the choice to the panel. */
    std::string directory;
};

}
}

#endif

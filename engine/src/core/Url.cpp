// Splits a "file#id" url into its file and id parts.
#include "core/Url.h"

namespace gameplay
{

void splitUrl(const std::string& url, std::string* file, std::string* id)
{
    if (url.empty())
        return;

    // Without a '.' there is no file name, so the whole text is an id.
    if (url.find('.') == std::string::npos)
    {
        *file = "";
        *id = url;
        return;
    }

    const std::string::size_type hash = url.rfind('#');
    if (hash == std::string::npos)
    {
        *file = url;
        *id = "";
        return;
    }

    *file = url.substr(0, hash);
    *id = url.substr(hash + 1);
}

}

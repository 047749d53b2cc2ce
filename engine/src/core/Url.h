#ifndef GAMEPLAY_URL_H_
#define GAMEPLAY_URL_H_

#include <string>

namespace gameplay
{

/**
 * Splits a "file#id" url into its file part and its id part, as scene files,
 * script callbacks ("game.lua#update") and property urls name things. An
 * empty url leaves both outputs unchanged; a url without '.' is all id (empty
 * file); a url with a '.' but no '#' is all file (empty id); otherwise the
 * file is the text before the last '#' and the id the text after it.
 */
void splitUrl(const std::string& url, std::string* file, std::string* id);

}

#endif

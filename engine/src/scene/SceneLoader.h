#ifndef GAMEPLAY_SCENELOADER_H_
#define GAMEPLAY_SCENELOADER_H_

#include <string>

namespace gameplay
{

/**
 * Reads text ".scene" files into scenes.
 *
 * This is the first form of the class, not a mock: it has the url splitter
 * that script urls ("file#function") already need; scene reading comes with
 * the scene graph.
 */
class SceneLoader
{
public:
    /**
     * Splits url into a file part and an id part. An empty url leaves both
     * outputs unchanged; a url without '.' is all id (empty file); a url with
     * a '.' but no '#' is all file (empty id); otherwise the file is the text
     * before the last '#' and the id the text after it.
     */
    static void splitUrl(const std::string& url, std::string* file, std::string* id);

private:
    SceneLoader() = delete;
};

}

#endif

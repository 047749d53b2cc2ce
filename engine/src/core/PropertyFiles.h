#ifndef GAMEPLAY_PROPERTYFILES_H_
#define GAMEPLAY_PROPERTYFILES_H_

#include <memory>
#include <string>
#include <unordered_map>

namespace gameplay
{

class Properties;

/**
 * The property files one load reads, each read once and kept until the load
 * ends: a load naming many namespaces of one file reads it once, and finds
 * each namespace through the file's indexes instead of a walk.
 */
class PropertyFiles
{
public:
    PropertyFiles();
    ~PropertyFiles();

    PropertyFiles(const PropertyFiles&) = delete;
    PropertyFiles& operator=(const PropertyFiles&) = delete;

    /**
     * The root namespace of the file at path, read at the first call that
     * names it and owned by this object. Null, logged as Properties::create
     * logs, when the file cannot be read; a later call tries again.
     */
    Properties* file(const std::string& path);

    /**
     * What Properties::create(url) gives for a url naming a namespace
     * ("file#a/b"), the same messages included, without reading the file
     * again: a copy the caller deletes. A url naming a whole file, or no
     * file, goes to Properties::create.
     */
    Properties* create(const std::string& url);

private:
    std::unordered_map<std::string, std::unique_ptr<Properties>> _files;
};

}

#endif

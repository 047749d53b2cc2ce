#ifndef BINDGEN_BINDINGWRITER_H_
#define BINDGEN_BINDINGWRITER_H_

#include "BindingList.h"
#include "ScriptModel.h"

#include <map>
#include <string>
#include <vector>

namespace bindgen
{

/** The first line of every generated file: who made it and how to make it again. */
extern const char* const GENERATED_LINE;

struct Bindings
{
    // File name (no folder) to contents.
    std::map<std::string, std::string> files;
    // What was not bound and why, and what the annotations name that the headers lack; one line each.
    std::vector<std::string> report;
};

/**
 * Writes the script bindings of the listed classes and enumerations: one
 * source pair per class and per enumeration, the global registration
 * (lua_Global) and the registration of everything (lua_all_bindings).
 * The output depends only on the model and the list, so it can be compared
 * with what is checked in. Returns false with error set when a listed name
 * that is not pending is missing from the headers.
 */
bool writeBindings(const HeaderModel& model, const BindingList& list, Bindings& bindings, std::string& error);

}

#endif

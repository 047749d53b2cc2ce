#ifndef BINDGEN_BINDINGLIST_H_
#define BINDGEN_BINDINGLIST_H_

#include <map>
#include <set>
#include <string>
#include <vector>

namespace bindgen
{

/**
 * What to bind: the classes scripts see (by registered name, "ThemeUVs"),
 * the enumerations (by qualified name, "Keyboard::Key"), the global
 * functions, and the annotations that the headers cannot say.
 *
 * The list file has one entry a line, "class NAME", "enum NAME" or
 * "function NAME". The annotation file has one annotation a line:
 *
 *     pending NAME...           listed names the headers do not have yet
 *     owned [static] PATTERN... object results whose reference passes to the
 *                               script, and texts made for the caller (the
 *                               script gets a copy, the text is freed);
 *                               PATTERN is "Class::method", '*' matching
 *                               any text; "static" limits the patterns that
 *                               follow to static functions
 *     only CLASS NAME...        the class shows exactly these names ("new" is
 *                               the constructor)
 *     own CLASS NAME...         of the names the class adds to its bases',
 *                               only these
 *     hide CLASS NAME...        names the class does not show ("__gc": no collector,
 *                               but for a tracked class, whose script objects
 *                               give back its lifeline through it)
 *     fixed CLASS::METHOD VALUE...  the last parameters take these values;
 *                               scripts pass the others
 *     keeps CLASS::METHOD...    the function keeps the pointers it is given:
 *                               its overloads that take an array or a pointer
 *                               to a value object are not bound (what a script
 *                               passes lives only for the call)
 *     takes CLASS::METHOD NAME...  the call takes over the objects passed as
 *                               these parameters ("this": the object itself):
 *                               one of the references a script object holds,
 *                               or an object the script owns; the script
 *                               object is emptied once it holds nothing, and
 *                               a borrowed object cannot be passed
 *     gives CLASS::METHOD...    the member gives the object's script object
 *                               one more reference to hold (addRef)
 *     lent CLASS...             objects of the class handed to script
 *                               functions live for the call only: their
 *                               script objects are emptied when it returns
 *     tracked CLASS...          objects of the class (and of the classes
 *                               derived from it) live inside an owner that
 *                               may free them at any time and cuts their
 *                               lifeline when it does (ScriptLifeline): their
 *                               script objects are emptied, and the pointer
 *                               fields of values a script owns are cleared
 *     owner CLASS OWNER         objects of the class (and of the classes
 *                               derived from it) live as long as the OWNER
 *                               that hands them out, which frees them in its
 *                               destructor and nowhere else: only members of
 *                               OWNER (or of a class derived from it) may
 *                               hand them out, and the borrowed script object
 *                               keeps OWNER's alive. OWNER "process": they
 *                               outlive every script state (the game, whose
 *                               destructor closes the state first), so any
 *                               function may hand them out
 *     reads CLASS::METHOD NAME COUNT   (METHOD "new": the constructor)
 *                               the call reads COUNT elements of the array
 *                               parameter NAME: the script must give at
 *                               least that many, or gets a script error
 *     writes CLASS::METHOD NAME COUNT
 *                               the call writes COUNT elements into the
 *                               number array NAME: the binding makes an
 *                               array of that size, starting as the script's
 *                               table, and copies it into the table after
 *     needs CLASS...            a pointer to one of these classes that is
 *                               not const (and has no null default) is
 *                               written or read through unchecked: the
 *                               parameter takes an object, never nil or a
 *                               table
 *     requires CLASS::METHOD NAME...  the call reads the objects these
 *                               pointer parameters point at unchecked: each
 *                               takes an object, never nil
 *     index CLASS::METHOD NAME COUNT
 *                               the index parameter NAME must be below
 *                               COUNT, or the script gets a script error
 *     readonly CLASS::FIELD...  scripts read the field but do not set it
 *                               (it says what the value owns)
 *
 * COUNT is a C++ expression, the rest of the line: it may name the
 * function's parameters (a parameter the script left out stands for its
 * default) and self, the object, for a member.
 *
 * Every class a bound function hands out by pointer or reference (a result
 * or field that is not owned, of a class that is neither reference-counted
 * nor copied by value) must be tracked, have an owner, or not be handed out
 * (its functions hidden): the writer refuses the bindings otherwise.
 *
 * '#' starts a comment. CLASS is the qualified native name ("Theme::Style").
 */
struct BindingList
{
    std::vector<std::string> classes;
    std::vector<std::string> enums;
    std::vector<std::string> functions;

    std::set<std::string> pending;
    // Patterns and whether each applies to static functions only.
    std::vector<std::pair<std::string, bool>> owned;
    std::map<std::string, std::set<std::string>> only;
    std::map<std::string, std::set<std::string>> own;
    std::map<std::string, std::set<std::string>> hide;
    std::map<std::string, std::vector<std::string>> fixed;
    std::set<std::string> keeps;
    // Function to the parameters it takes over ("this" for the object itself).
    std::map<std::string, std::set<std::string>> takes;
    std::set<std::string> gives;
    std::set<std::string> lent;
    std::set<std::string> tracked;
    // Class to the class that owns its objects.
    std::map<std::string, std::string> owners;
    std::set<std::string> needs;
    std::set<std::string> readonly;
    // Function to the pointer parameters it reads unchecked.
    std::map<std::string, std::set<std::string>> requires;
    // Function to parameter to the count expression.
    std::map<std::string, std::map<std::string, std::string>> reads;
    std::map<std::string, std::map<std::string, std::string>> writes;
    std::map<std::string, std::map<std::string, std::string>> index;

    /** Whether the result of function (qualified, "Node::create") passes its reference to the script. */
    bool isOwned(const std::string& function, bool isStatic) const;
};

/** Reads the list and the annotations; false with error set (file and line) on a line it does not understand. */
bool readBindingList(const std::string& listText, const std::string& annotationText, BindingList& list,
                     std::string& error);

/** Whether text matches pattern, where '*' matches any run of characters. */
bool matchesPattern(const std::string& pattern, const std::string& text);

}

#endif

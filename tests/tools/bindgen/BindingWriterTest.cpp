/*
 * Runs the binding generator on small C++ headers held as text, and checks the generated sources,
 * the report lines and the error messages against exact fragments. In each fixture test a header,
 * a list of names to bind and a set of annotations go through generate(), which leaves the files
 * and report in bindings, or a message in error. The tests then look up fragments with file() and
 * reported(), so most of them depend on the precise spelling and spacing of the output. Some tests
 * generate more than once: each run replaces the earlier files and report, while error keeps its
 * text until something overwrites or clears it. The last test needs no header and calls the
 * pattern matcher and the list reader directly.
 */
#include "BindingList.h"
#include "BindingWriter.h"
#include "HeaderReader.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

using gameplay::test::TempDir;

namespace
{

// A small engine: reference counting, two bases that share a name, a class
// with overloads, defaults, nested classes and an enum, and a derived class
// that hides one of its base's names.
const char* const HEADER = R"(
namespace gameplay
{
class Ref
{
public:
    void addRef();
    void release();
    unsigned int getRefCount() const;
    const char* describe() const;
protected:
    virtual ~Ref();
};

class Target
{
public:
    const char* describe() const;
    void fire(const char* name);
};

class Shape : public Ref, public Target
{
public:
    enum Kind
    {
        BOX = 1,
        BALL = 2,
        ANY = -1
    };

    class Listener
    {
    public:
        virtual ~Listener();
        virtual void changed(Shape* shape) = 0;
    };

    struct Size
    {
        Size();
        Size(float width, float height);
        float width;
        float height;
    };

    static Shape* create(const char* id = nullptr);
    Shape* clone() const;
    Kind getKind() const;
    void setSize(float width, float height = 1.0f);
    void setSize(const Size& size);
    const Size& getSize() const;
    Shape* getParent() const;
    Shape& getRoot();
    void each(void (*visit)(Shape*));
    void addListener(Listener* listener);
    void setPoints(const float* points, unsigned int count);
    void fill(const float* values, unsigned int count = 1);
    void getCorners(float* corners) const;
    const Size& getPart(unsigned int index) const;
    void measure(Size* out) const;
    char* dump() const;
    void adopt(Shape* child);
    Shape(const Shape&) = delete;

private:
    void step();
};

class Ball : public Shape
{
public:
    static Ball* create(float radius);
    void setSize(float radius);
    float getRadius(int precision) const;
};

int compare(const char* a, const char* b);
}
)";

const char* const LIST = R"(
class Ball
class Circle
class Ref
class Shape
class ShapeListener
class ShapeSize
class Target
enum Shape::Kind
function compare
)";

// Holds one temporary directory and the outcome of the latest generation. GoogleTest builds a new
// fixture object for each TEST_F, so nothing carries over between tests, only between several
// generate() calls within one.
class BindingWriterTest : public ::testing::Test
{
protected:
    // Generates from the header with the annotations; false with error set when it fails.
    bool generate(const std::string& annotations, const std::string& list = LIST, const char* text = HEADER)
    {
        // Starts from empty bindings, so that files and report lines of an earlier call in the
        // same test cannot satisfy a later check. It also ends the life of the strings file()
        // returned before, so a test must fetch them again after each call. The member error is
        // not reset here.
        bindings = bindgen::Bindings();
        // The header goes below engine/src, and that directory serves both as the root given to
        // readHeaders and as the include path. Generated files name the header relative to it, as
        // \"engine.h\". A later call in the same test overwrites the same file.
        const std::string header = dir.write("engine/src/engine.h", text);
        bindgen::BindingList bindingList;
        bindgen::HeaderModel model;
        const std::string root = dir.path() + "engine/src";
        // The steps run in this order and stop at the first that fails, so error holds the message
        // of that step. A malformed list or annotation therefore shows up before the header is
        // parsed, which is why tests of such messages can leave out the pending line.
        return bindgen::readBindingList(list, annotations, bindingList, error) &&
               bindgen::readHeaders(header, root, {"-x", "c++", "-std=c++17", "-I" + root}, model, error) &&
               bindgen::writeBindings(model, bindingList, bindings, error);
    }

    // Returns a reference into bindings.files, valid until the next generate(). A file that was
    // not generated gives an empty string instead of failing: a search for text in it finds
    // nothing, so checks that a fragment is present fail there, while checks that it is absent
    // hold. Pair an absence check with a presence check on the same file.
    const std::string& file(const std::string& name)
    {
        static const std::string none;
        const auto found = bindings.files.find(name);
        return found == bindings.files.end() ? none : found->second;
    }

    // Looks for the text inside single report lines, so a fragment cannot match across two of
    // them, and callers may leave out the start or end of a line.
    bool reported(const std::string& text) const
    {
        for (const std::string& line : bindings.report)
        {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    // Owns the directory the header is written to. Its path differs from the generated output on
    // purpose of the checks in OutputDependsOnlyOnTheHeadersAndTheList, which searches the files
    // for it.
    TempDir dir;
    bindgen::Bindings bindings;
    // Message of the last failed step. Tests that run many cases clear it after each one, because
    // a successful run is also compared with an empty message.
    std::string error;
};

// A function gets one entry for each number of arguments it accepts. setSize(float width, float
// height = 1.0f) takes one or two, which gives two entries, and the overload taking a Size adds a
// third; create(const char* id = nullptr) gives one entry without arguments and one with the id.
TEST_F(BindingWriterTest, OverloadsAndDefaultsGiveOneEntryPerAcceptedCount)
{
    // The two patterns decide which results are wrapped in ScriptWrapper::owned: create matches
    // the static one and clone the other. getParent and getRoot match neither, so they come back
    // as borrowed pointers.
    ASSERT_TRUE(generate("pending Circle\nowned static *::create*\nowned *::clone\n")) << error;
    const std::string& shape = file("lua_Shape.cpp");
    const char* const entries[] = {
        "[](Shape* self, float width) { self->setSize(width); }",
        "[](Shape* self, float width, float height) { self->setSize(width, height); }",
        "[](Shape* self, const Shape::Size& size) { self->setSize(size); }",
        // A null default makes the text nullable; the creation function's reference goes to the script.
        "[]() { return ScriptWrapper::owned(Shape::create()); }",
        "[](ScriptWrapper::NullableText id) { return ScriptWrapper::owned(Shape::create(id)); }",
        "[](Shape* self) { return ScriptWrapper::owned(self->clone()); }",
        // Borrowed: a pointer, and a reference to a class that is not copied by value.
        "[](Shape* self) { return self->getParent(); }",
        "[](Shape* self) { return &self->getRoot(); }",
        // A value type by reference: copied.
        "[](Shape* self) { return self->getSize(); }",
        "[](Shape* self, const float* points, unsigned int count) { self->setPoints(points, count); }",
        // Inherited; a name two bases declare is called through the base that declares it (the
        // second, with the same parameters, could never be chosen).
        "[](Shape* self) { self->addRef(); }",
        "[](Shape* self) { return static_cast<Ref*>(self)->describe(); }",
    };
    for (const char* entry : entries)
        EXPECT_NE(std::string::npos, shape.find(entry)) << entry;
    EXPECT_EQ(std::string::npos, shape.find("step")) << "private members stay out";
    // Declaring the copy constructor, even as deleted, stops C++ from supplying a default
    // constructor. Shape can thus be made only through create(), and no init function may appear
    // for it.
    EXPECT_EQ(std::string::npos, shape.find("lua_Shape__init")) << "no public constructor but the deleted copy";
    EXPECT_NE(std::string::npos, shape.find("ScriptWrapper::collect<Shape>"));
    // A parameter type that cannot be bound, here a function pointer, drops only that function and
    // not the class. The reason is given twice: in the report and as a comment in the generated
    // source.
    EXPECT_TRUE(reported("Shape: not bound: Shape::each: parameter 'visit' of type 'void (*)(gameplay::Shape *)'"));
    EXPECT_NE(std::string::npos, shape.find("// - Shape::each: parameter 'visit'"));

    // A derived class's own name hides the base's overloads; the rest is inherited.
    const std::string& ball = file("lua_Ball.cpp");
    // Ball::setSize(float radius) hides both overloads of Shape::setSize, as C++ name lookup does.
    // Since width is a parameter name of the hidden overloads only, its absence below shows that
    // neither was carried over.
    EXPECT_NE(std::string::npos, ball.find("[](Ball* self, float radius) { self->setSize(radius); }"));
    EXPECT_EQ(std::string::npos, ball.find("float width"));
    EXPECT_NE(std::string::npos, ball.find("[](float radius) { return ScriptWrapper::owned(Ball::create(radius)); }"));
    // Inherited functions are bound again for the derived class, with Ball* as self and a function
    // name of Ball's own. The table key stays the plain name, and static functions carry an extra
    // \"static\" in the name of the C++ function.
    EXPECT_NE(std::string::npos, ball.find("[](Ball* self) { return self->getKind(); }"));
    EXPECT_NE(std::string::npos, ball.find("{\"getKind\", lua_Ball_getKind}"));
    EXPECT_NE(std::string::npos, ball.find("{\"create\", lua_Ball_static_create}"));
}

// A nested class has two names in the output: the joined one, ShapeSize, in file names, function
// names and registration, and the C++ one, Shape::Size, wherever the generated code names the
// type. The registration also passes the enclosing scope, {\"Shape\"}.
TEST_F(BindingWriterTest, NestedClassesEnumsHierarchyAndGlobalsAreRegistered)
{
    ASSERT_TRUE(generate("pending Circle\n")) << error;
    EXPECT_NE(std::string::npos,
              file("lua_ShapeSize.cpp")
                  .find("ScriptUtil::registerClass(\"ShapeSize\", lua_members, lua_ShapeSize__init, "
                        "lua_ShapeSize__gc, lua_statics, {\"Shape\"});"));
    // A public field becomes an accessor pair: the call with self alone reads it, and the call
    // with one more argument writes it.
    EXPECT_NE(std::string::npos, file("lua_ShapeSize.cpp").find("[](Shape::Size* self) { return self->width; }"));
    EXPECT_NE(std::string::npos,
              file("lua_ShapeSize.cpp").find("[](Shape::Size* self, float value) { self->width = value; }"));
    EXPECT_NE(std::string::npos, file("lua_ShapeSize.h").find("static constexpr const char* TYPE = \"Shape::Size\";"));
    EXPECT_NE(std::string::npos, file("lua_ShapeListener.cpp").find("lua_ShapeListener_changed"));

    const std::string& kind = file("lua_ShapeKind.cpp");
    EXPECT_NE(std::string::npos, kind.find("{Shape::ANY, \"ANY\"}"));

    const std::string& global = file("lua_Global.cpp");
    EXPECT_NE(std::string::npos, global.find("[](const char* a, const char* b) { return compare(a, b); }"));
    EXPECT_NE(std::string::npos, global.find("ScriptUtil::registerFunction(\"compare\", lua__compare);"));
    // Enumerators keep the order of their declaration. Sorting by value would put ANY, which is
    // -1, before BOX and BALL.
    EXPECT_NE(std::string::npos, global.find("registerEnumerators({\"Shape\"}, {\n        \"BOX\", \"BALL\", \"ANY\"});"));
    // Every bound top-level class under each bound ancestor, in order; nested classes take no part.
    const char* const pairs[] = {"(\"Ref\", \"Ball\"", "(\"Ref\", \"Shape\"", "(\"Shape\", \"Ball\"",
                                 "(\"Target\", \"Ball\"", "(\"Target\", \"Shape\""};
    // Each search starts where the previous pair was found, so the loop checks the order as well
    // as the presence of the pairs. They are sorted by base and then by derived class, and include
    // indirect bases: Ball reaches Ref and Target through Shape.
    size_t at = 0;
    for (const char* pair : pairs)
    {
        const size_t found = global.find(pair, at);
        EXPECT_NE(std::string::npos, found) << pair;
        // Keeps the last good position when a pair is missing. Carrying npos forward would make
        // each later search fail too and hide which pair is really absent.
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(std::string::npos, global.find("\"ShapeListener\")"));
    EXPECT_NE(std::string::npos, global.find("if (enumname == \"Shape::Kind\")"));

    // Registration in ASCII order, the globals last.
    const std::string& all = file("lua_all_bindings.cpp");
    // Shape comes before ShapeListener because a name sorts before a longer one that it begins.
    // The globals are registered after the classes, whatever their name would sort to.
    const size_t ball = all.find("luaRegister_Ball();"), shape = all.find("luaRegister_Shape();"),
                 listener = all.find("luaRegister_ShapeListener();"), globals = all.find("luaRegister_lua_Global();");
    EXPECT_TRUE(ball < shape && shape < listener && listener < globals) << all;
}

// Each annotation is checked by what it leaves and what it removes: only keeps the named members
// of Ball, so the inherited getKind goes; hide takes the named members from Shape; own leaves
// Target its fire but not its describe. A class name that is not bound, such as Square, gives a
// report line and does not stop the run.
TEST_F(BindingWriterTest, AnnotationsChooseWhatScriptsSee)
{
    ASSERT_TRUE(generate("pending Circle\n"
                         "only Ball create getRadius\n"
                         "fixed Ball::getRadius 3\n"
                         "hide Shape getParent __gc\n"
                         "own Target fire\n"
                         "only Square anything\n"))
        << error;
    const std::string& ball = file("lua_Ball.cpp");
    // A fixed argument vanishes from the script's side and is written into the call: getRadius(int
    // precision) with the value 3 takes only self.
    EXPECT_NE(std::string::npos, ball.find("[](Ball* self) { return self->getRadius(3); }"));
    EXPECT_EQ(std::string::npos, ball.find("lua_Ball_getKind"));
    // __gc stands for the collector function. It is not an ordinary member that only filters out,
    // so it goes only when hide names it, as for Shape below.
    EXPECT_NE(std::string::npos, ball.find("lua_Ball__gc")) << "only hides the collector when told";
    EXPECT_EQ(std::string::npos, file("lua_Shape.cpp").find("lua_Shape_getParent"));
    EXPECT_EQ(std::string::npos, file("lua_Shape.cpp").find("lua_Shape__gc"));
    EXPECT_NE(std::string::npos, file("lua_Target.cpp").find("lua_Target_fire"));
    EXPECT_EQ(std::string::npos, file("lua_Target.cpp").find("lua_Target_describe"));
    EXPECT_TRUE(reported("annotation names class Square, which is not bound"));
}

// Annotations written for a base reach the classes that inherit the function: addRef and release
// are named on Ref, yet the entries of Shape and Ball change. The word this stands for the object
// the call is made on, and is accepted although no parameter has that name. Where one annotation
// lists several names, each is judged alone: child of Shape::adopt takes effect while nothing is
// reported.
TEST_F(BindingWriterTest, OwnershipAnnotationsSayWhatCallsTakeGiveAndLend)
{
    ASSERT_TRUE(generate("pending Circle\n"
                         "gives Ref::addRef Shape::grow\n"
                         "takes Ref::release this\n"
                         "takes Shape::adopt child nothing\n"
                         "lent Shape::Size Square\n"))
        << error;
    const std::string& shape = file("lua_Shape.cpp");
    const char* const entries[] = {
        // The script object's own references: one more, and one given back.
        "[](ScriptWrapper::Given<Shape> self) { self->addRef(); }",
        "[](ScriptWrapper::Taken<Shape> self) { self->release(); }",
        // A parameter the call takes over.
        "[](Shape* self, ScriptWrapper::Taken<Shape> child) { self->adopt(child); }",
        // Objects handed to script functions: a reference-counted class is held.
        "ScriptUtil::setObjectHandling(\"Shape\", ScriptWrapper::handling<Shape>(ScriptWrapper::HELD));",
    };
    for (const char* entry : entries)
        EXPECT_NE(std::string::npos, shape.find(entry)) << entry;
    EXPECT_NE(std::string::npos, file("lua_Ball.cpp").find("[](ScriptWrapper::Taken<Ball> self) { self->release(); }"));
    EXPECT_NE(std::string::npos, file("lua_ShapeSize.cpp")
                                     .find("ScriptUtil::setObjectHandling(\"ShapeSize\", "
                                           "ScriptWrapper::handling<Shape::Size>(ScriptWrapper::LENT));"));
    // A polymorphic class may be reference-counted through a derived one.
    EXPECT_NE(std::string::npos, file("lua_ShapeListener.cpp")
                                     .find("ScriptWrapper::handling<Shape::Listener>(ScriptWrapper::HELD)"));

    // What names nothing that is bound is reported.
    EXPECT_TRUE(reported("annotation says Shape::adopt takes nothing, which is not bound"));
    EXPECT_TRUE(reported("annotation says Shape::grow gives a reference, which is not bound"));
    EXPECT_TRUE(reported("annotation lends class Square, which is not bound"));
    EXPECT_FALSE(reported("Ref::release takes this"));

    // Without the annotations: plain members, and values copied for script functions.
    ASSERT_TRUE(generate("pending Circle\n")) << error;
    // The earlier reference named shape went out of date with the second generate(), so the file
    // is fetched again here.
    EXPECT_NE(std::string::npos, file("lua_Shape.cpp").find("[](Shape* self) { self->release(); }"));
    EXPECT_NE(std::string::npos, file("lua_ShapeSize.cpp")
                                     .find("ScriptWrapper::handling<Shape::Size>(ScriptWrapper::COPIED)"));
    // The number in the message counts the words after the keyword: the function is given, but no
    // parameter follows it, so takes has 1 word.
    EXPECT_FALSE(generate("takes Shape::adopt\n"));
    EXPECT_EQ("annotation line 1: cannot read 'takes' with 1 words", error);
}

// A size may be a number, a parameter or an expression on one. For fill, values holds count * 2
// elements: a script that passes a count of 3 needs a table of at least 6, and one that leaves it
// out gets the default 1, so (1) * 2 makes 2. The default is put in parentheses so that one made
// of several terms would still be multiplied as a whole.
TEST_F(BindingWriterTest, SizeAnnotationsTieArraysAndIndexesToTheirCounts)
{
    ASSERT_TRUE(generate("pending Circle\n"
                         "reads Shape::setPoints points count\n"
                         "reads Shape::fill values count * 2\n"
                         "writes Shape::getCorners corners 4\n"
                         "index Shape::getPart index 3\n"
                         "needs Shape::Size Square\n"
                         "requires Shape::adopt child\n"
                         "requires Shape::fill nothing\n"
                         "owned Shape::dump\n"
                         "reads Shape::setPoints nothing 1\n"))
        << error;
    const std::string& shape = file("lua_Shape.cpp");
    const char* const entries[] = {
        // A count the script passes, checked against the table it counts.
        "[](Shape* self, const ScriptWrapper::Array<const float>& points, unsigned int count) { "
        "self->setPoints(points.reads(count), count); }",
        // A count the script leaves out stands for its default.
        "[](Shape* self, const ScriptWrapper::Array<const float>& values) { self->fill(values.reads((1) * 2)); }",
        "[](Shape* self, const ScriptWrapper::Array<const float>& values, unsigned int count) { "
        "self->fill(values.reads(count * 2), count); }",
        // An output sized by what the call writes.
        "[](Shape* self, const ScriptWrapper::Array<float>& corners) { self->getCorners(corners.writes(4)); }",
        "[](Shape* self, ScriptWrapper::Index<unsigned int> index) { return self->getPart(index.below(3)); }",
        // A destination value: an object, never nil.
        "[](Shape* self, Shape::Size& out) { self->measure(&out); }",
        // An object the call reads unchecked: never nil either.
        "[](Shape* self, Shape& child) { self->adopt(&child); }",
        // A text made for the caller: copied for the script, then freed.
        "[](Shape* self) { return ScriptWrapper::owned(self->dump()); }",
    };
    for (const char* entry : entries)
        EXPECT_NE(std::string::npos, shape.find(entry)) << entry;
    // setPoints is sized twice in the annotations, once for points and once for a parameter it
    // does not have. The second is reported and leaves the first in force, as the entry checked
    // above shows.
    EXPECT_TRUE(reported("annotation sizes Shape::setPoints nothing, which is not bound"));
    EXPECT_TRUE(reported("annotation needs objects of class Square, which is not bound"));
    EXPECT_TRUE(reported("annotation says Shape::fill requires nothing, which is not bound"));

    // An enumeration tells a name it does not know from the first enumerator's.
    EXPECT_NE(std::string::npos, file("lua_ShapeKind.h").find("static constexpr const char* TYPE = \"Shape::Kind\";"));
    EXPECT_NE(std::string::npos, file("lua_ShapeKind.cpp").find("bool lua_enumFind_ShapeKind(const char* s, Shape::Kind* value)"));

    // Without the annotations: plain pointers, and every class says how its objects are handed over.
    ASSERT_TRUE(generate("pending Circle\n")) << error;
    // A plain pointer parameter stays a pointer in the entry. With needs or requires it turns into
    // a reference whose address is passed on, which is how nil is kept out.
    EXPECT_NE(std::string::npos, file("lua_Shape.cpp").find("[](Shape* self, Shape::Size* out) { self->measure(out); }"));
    EXPECT_NE(std::string::npos, file("lua_Shape.cpp").find("[](Shape* self, Shape* child) { self->adopt(child); }"));
    EXPECT_NE(std::string::npos, file("lua_Target.cpp").find("ScriptUtil::setObjectHandling(\"Target\", "));
    // reads wants a function, a parameter and a size; the size is missing here, which leaves 2
    // words.
    EXPECT_FALSE(generate("reads Shape::fill values\n"));
    EXPECT_EQ("annotation line 1: cannot read 'reads' with 2 words", error);
}

// bindings.txt describes in text the same calls that the C++ entries make, so a change to how a
// type is passed has to show in both. A mark after the type tells how strict it is: text? takes
// nil for the null default of create, and object! demands an object, while object alone is a plain
// pointer.
TEST_F(BindingWriterTest, TheCallDescriptionSaysWhatScriptsPassAndGet)
{
    // setPoints is given a size and fill is not, so the two arrays are described differently:
    // points as reads:float and values as numbers:float.
    ASSERT_TRUE(generate("pending Circle\n"
                         "owned static *::create*\n"
                         "owned *::clone\n"
                         "owned Shape::dump\n"
                         "takes Shape::adopt child\n"
                         "reads Shape::setPoints points count\n"
                         "writes Shape::getCorners corners 4\n"
                         "index Shape::getPart index 3\n"
                         "needs Shape::Size\n"
                         "lent Shape::Size\n"))
        << error;
    const std::string& description = file("bindings.txt");
    ASSERT_EQ(0u, description.find("# Generated by tools/bindgen"));
    const char* const lines[] = {
        // What each class is and the classes its objects pass as: the registered hierarchy, without nested classes.
        "class Ball Ball ref : Ref Shape Target\n",
        "class Shape Shape ref : Ref Target\n",
        "class ShapeListener Shape.Listener abstract\n",
        "class ShapeSize Shape.Size value lent\n",
        // One line per entry, with each parameter's and the result's script type.
        "new ShapeSize -> owned:ShapeSize\n",
        "new ShapeSize width=float height=float -> owned:ShapeSize\n",
        "static Shape create -> owned:Shape\n",
        "static Shape create id=text? -> owned:Shape\n",
        "member Shape clone -> owned:Shape\n",
        "member Shape setSize width=float -> void\n",
        "member Shape setSize width=float height=float -> void\n",
        "member Shape setSize size=object!:ShapeSize -> void\n",
        "member Shape getSize -> copy:ShapeSize\n",
        "member Shape getParent -> object:Shape\n",
        "member Shape getRoot -> object:Shape\n",
        "member Shape getKind -> enum:Shape::Kind\n",
        "member Shape adopt child=taken:Shape -> void\n",
        "member Shape setPoints points=reads:float count=unsigned_int -> void\n",
        "member Shape fill values=numbers:float -> void\n",
        "member Shape getCorners corners=writes:float -> void\n",
        "member Shape getPart index=index:unsigned_int -> copy:ShapeSize\n",
        "member Shape measure out=object!:ShapeSize -> void\n",
        "member Shape addListener listener=object:ShapeListener -> void\n",
        "member Shape dump -> text\n",
        "member Shape describe -> text\n",
        // A field: its getter and setter.
        "member ShapeSize width -> float\n",
        "member ShapeSize width value=float -> void\n",
        "enum Shape::Kind BOX BALL ANY\n",
        "function compare a=text b=text -> int\n",
    };
    // Each fragment ends in a line break, so it must match up to the end of its line; an extra
    // parameter or another result type makes the search fail.
    for (const char* line : lines)
        EXPECT_NE(std::string::npos, description.find(line)) << line;
    EXPECT_EQ(std::string::npos, description.find("Shape each")) << "what is not bound is not described";
}

// pending excuses a name the headers lack, and has no effect on one they have: Shape::Kind is
// still bound, and the report says that the mark is out of date.
TEST_F(BindingWriterTest, ListedNamesMustExistUnlessPending)
{
    ASSERT_TRUE(generate("pending Circle Shape::Kind\n")) << error;
    EXPECT_TRUE(reported("pending: class Circle"));
    EXPECT_TRUE(reported("enum Shape::Kind is marked pending but the headers have it"));
    EXPECT_FALSE(file("lua_ShapeKind.cpp").empty());

    // Without the pending line the missing Circle stops the whole run, and the message has to name
    // it.
    EXPECT_FALSE(generate(""));
    EXPECT_NE(std::string::npos, error.find("class Circle")) << error;

    EXPECT_FALSE(generate("", "class Shape\nstruct Wrong\n"));
    EXPECT_EQ("list line 2: expected 'class NAME', 'enum NAME' or 'function NAME'", error);
    EXPECT_FALSE(generate("owned\n"));
    EXPECT_EQ("annotation line 1: cannot read 'owned' with 0 words", error);
}

TEST_F(BindingWriterTest, OutputDependsOnlyOnTheHeadersAndTheList)
{
    ASSERT_TRUE(generate("pending Circle\n")) << error;
    // A copy, not a reference, because the second generate() replaces the map it is compared with.
    const auto first = bindings.files;
    ASSERT_TRUE(generate("pending Circle\n")) << error;
    EXPECT_EQ(first, bindings.files);
    for (const auto& entry : first)
    {
        // The directory is a temporary one, so a path from it in the output would make the files
        // differ from one run or machine to the next.
        EXPECT_EQ(std::string::npos, entry.second.find(dir.path())) << entry.first;
        // The call description is text: its line is a comment of its own kind.
        const std::string line = entry.first == "bindings.txt" ? "# " + std::string(bindgen::GENERATED_LINE + 3)
                                                                 : std::string(bindgen::GENERATED_LINE);
        // Each file must begin with the generated line. For bindings.txt the first three
        // characters, the C++ comment opening, are skipped and \"# \" is put in their place.
        EXPECT_EQ(0u, entry.second.find(line + "\n")) << entry.first;
    }
    EXPECT_NE(std::string::npos, file("lua_Shape.h").find("#include \"engine.h\""));
}

// Objects handed out by pointer: parts of a body (not copied: their copy is
// blocked), a wheel (polymorphic, not counted), a hit value pointing at a
// wheel, from members of the body, of a class derived from it, of another
// class and from a static.
const char* const OWNED_HEADER = R"(
namespace gameplay
{
class Ref
{
public:
    void addRef();
    void release();
protected:
    virtual ~Ref();
};

class Part
{
public:
    Part(const Part&) = delete;
    int size() const;
};

class Wheel
{
public:
    virtual ~Wheel();
    float radius() const;
};

struct Hit
{
    Wheel* wheel;
    float distance;
};

class Body : public Ref
{
public:
    Part* getPart(unsigned int index) const;
    Part& getMainPart();
    Wheel* getWheel() const;
    Body* getParent() const;
    static Part* findPart(const char* id);
};

class Car : public Body
{
public:
    Part* getTrunk() const;
};

class Garage : public Ref
{
public:
    Part* lend() const;
};
}
)";

const char* const OWNED_LIST = "class Body\nclass Car\nclass Garage\nclass Hit\nclass Part\nclass Ref\nclass Wheel\n";

// An object handed out by pointer needs something that keeps it alive while a script holds it: the
// class is tracked, or has an owner, or the result is owned by the script. An owner helps only
// where the call is made on an object of that class or one derived from it. So with Body as the
// owner of Part, getPart and Car::getTrunk pass, but the static findPart has no object to keep,
// and Garage is not a Body. Naming Ref as the owner covers Garage::lend as well, since Garage
// derives from Ref.
TEST_F(BindingWriterTest, AClassHandedOutByPointerMustHaveAnOwnerThatKeepsIt)
{
    const std::string unowned = "objects handed to scripts that nothing keeps or frees:\n"
                                "  class Part is handed out by Body::findPart (static), Body::getMainPart, "
                                "Body::getPart, Car::getTrunk, Garage::lend but has no owner: mark it tracked, name "
                                "its owner, or hide those functions\n"
                                "  class Wheel is handed out by Body::getWheel, Hit::wheel but has no owner: mark it "
                                "tracked, name its owner, or hide those functions";
    const struct
    {
        const char* what;
        const char* annotations;
        // The whole expected message; empty means that the generation must succeed.
        std::string error;
    } cases[] = {
        {"nothing declared", "", unowned},
        {"an owner that only some givers can keep",
         "tracked Wheel\nowner Part Body\n",
         "objects handed to scripts that nothing keeps or frees:\n"
         "  class Part is owned by Body but handed out by Body::findPart (static), Garage::lend, which cannot keep "
         "its owner alive"},
        {"the other givers hidden", "tracked Wheel\nowner Part Body\nhide Body findPart\nhide Car findPart\nhide Garage lend\n", ""},
        {"an owner's base named", "tracked Wheel\nowner Part Ref\nhide Body findPart\nhide Car findPart\n", ""},
        {"tracked, and owned results need none", "tracked Part\nowned Body::getWheel\nhide Hit wheel\n", ""},
        {"what the process owns may come from anywhere", "owner Part process\nowner Wheel Body\nhide Hit wheel\n",
         ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.error.empty(), generate(c.annotations, OWNED_LIST, OWNED_HEADER)) << c.what;
        EXPECT_EQ(c.error, error) << c.what;
        // Nothing is written while a class is refused.
        EXPECT_EQ(c.error.empty(), !bindings.files.empty()) << c.what;
        error.clear();
    }

    // A value pointing at a tracked class is watched under the objects it points at; a tracked class keeps
    // its collector, which gives back the lifeline its script objects hold.
    ASSERT_TRUE(generate("tracked Wheel\nowner Part Body\nhide Body findPart\nhide Car findPart\nhide Garage lend\n"
                         "hide Wheel __gc\nhide Part __gc\n",
                         OWNED_LIST, OWNED_HEADER))
        << error;
    // Hit has one pointer to a tracked class, its wheel, so the count is 1 and the pointer takes
    // slot 0. The float beside it plays no part.
    EXPECT_NE(std::string::npos, file("lua_Hit.h").find("static constexpr size_t TARGETS = 1;"));
    EXPECT_NE(std::string::npos, file("lua_Hit.h").find("objects[0] = self->wheel;"));
    EXPECT_NE(std::string::npos, file("lua_Wheel.cpp").find("ScriptWrapper::collect<Wheel>"));
    // Both classes were annotated with hide __gc. It takes effect for Part, which is kept by its
    // owner, but not for the tracked Wheel.
    EXPECT_EQ(std::string::npos, file("lua_Part.cpp").find("ScriptWrapper::collect<Part>"));

    // An owner named where none is needed, or that is not bound, is reported.
    ASSERT_TRUE(generate("tracked Wheel\nowner Part process\nowner Body Garage\nowner Hit Truck\n", OWNED_LIST,
                         OWNED_HEADER))
        << error;
    // Body derives from Ref and is kept by its count, so the owner is superfluous; the run still
    // succeeds and only reports it. The same holds for the unbound Truck, as no function here
    // hands out a Hit by pointer.
    EXPECT_TRUE(reported("annotation names the owner of class Body, which is reference-counted: it needs none"));
    EXPECT_TRUE(reported("annotation says class Hit is owned by Truck, which is not bound"));
    EXPECT_FALSE(generate("owner Part\n", OWNED_LIST, OWNED_HEADER));
    EXPECT_EQ("annotation line 1: cannot read 'owner' with 1 words", error);
}

// A slot is the rack's to free: its destructor is private.
const char* const FREED_HEADER = R"(
namespace gameplay
{
class Slot
{
public:
    static Slot* create();
    int size() const;
private:
    ~Slot();
    friend class Rack;
};

class Rack
{
public:
    static Rack* create();
    Slot* makeSlot();
};
}
)";

// Generated code is no friend of Slot, so it cannot call the private destructor. Naming Rack as
// the owner does not help where makeSlot is marked owned, because the script then has to free the
// slot itself. Without that mark makeSlot only lends, and the owner is enough; Slot::create must
// still be hidden, since the create pattern makes its result owned. Rack matches the same pattern
// but has a public destructor, so the message leaves it out.
TEST_F(BindingWriterTest, WhatAScriptOwnsItMustBeAbleToFree)
{
    const struct
    {
        const char* what;
        const char* annotations;
        std::string error;
    } cases[] = {
        {"given to the script as its own", "owned static *::create*\nowned Rack::makeSlot\nowner Slot Rack\n",
         "objects handed to scripts that nothing keeps or frees:\n"
         "  class Slot is given to scripts as their own by Rack::makeSlot, Slot::create, but its destructor is not "
         "public: scripts cannot free it; hide those functions"},
        {"those functions hidden", "owned static *::create*\nhide Slot create\nhide Rack makeSlot\n", ""},
        {"borrowed from its owner", "owned static *::create*\nhide Slot create\nowner Slot Rack\n", ""},
        {"a collector hidden on purpose (the script frees it another way)",
         "owned static *::create*\nowned Rack::makeSlot\nowner Slot Rack\nhide Slot __gc\n", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.error.empty(), generate(c.annotations, "class Rack\nclass Slot\n", FREED_HEADER)) << c.what;
        EXPECT_EQ(c.error, error) << c.what;
        error.clear();
    }
}

// A pattern has to cover the whole text, and a star stands for any run of characters, even none:
// *::create* accepts Node::create with nothing after it, while *::clone refuses Node::cloneInto
// because of the remaining letters.
TEST(BindingListTest, PatternsMatchWithWildcards)
{
    const struct
    {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"*::create*", "Node::create", true},     {"*::create*", "Light::createSpot", true},
        {"*::create*", "Node::clone", false},     {"*::clone", "Node::clone", true},
        {"*::clone", "Node::cloneInto", false},   {"Font::createText", "Font::createText", true},
        {"Font::createText", "Font::create", false}, {"*", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.matches, bindgen::matchesPattern(c.pattern, c.text)) << c.pattern << " " << c.text;

    // The second argument of isOwned says whether the function is static. The create pattern is
    // limited to static functions, so createFixedConstraint matches by name but is not owned.
    bindgen::BindingList list;
    std::string error;
    ASSERT_TRUE(bindgen::readBindingList("", "owned static *::create*\nowned *::clone\n", list, error)) << error;
    EXPECT_TRUE(list.isOwned("Node::create", true));
    EXPECT_FALSE(list.isOwned("PhysicsController::createFixedConstraint", false));
    EXPECT_TRUE(list.isOwned("Node::clone", false));
}

}

// Shader libraries: the file format, the default library of a bundle, pipeline failures.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GpuTestSupport.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/URL.hpp"
#include "support/HostileFiles.hpp"

using namespace gputest;
using namespace plat;
namespace fs = std::filesystem;

namespace {

TEST(Library, SectionsBecomeNamedFunctionsWithTheCommonTextAndFileLines) {
    auto library = device()->makeLibrary(std::string(MTLLibrary::fileHeader) +
                                         "\n\n@common\nstruct S { float a; };\n@vertex v_one\n"
                                         "void main() {}\n@fragment f_one  \r\nvoid main() {}\n");
    // The names come back sorted, not in file order: f_one is defined last but listed first.
    EXPECT_EQ(library->functionNames(), (std::vector<std::string>{"f_one", "v_one"}));
    auto vertex = library->makeFunction("v_one");
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->functionType(), MTLFunctionType::vertex);
    EXPECT_EQ(library->makeFunction("f_one")->functionType(), MTLFunctionType::fragment);
    // The whole text is compared, so a change to the generated preamble must be made here too.
    // Each #line gives the number of the line that follows it, which keeps compiler messages
    // pointing into the library file although the common text is put before each body.
    EXPECT_EQ(vertex->glslSource(),
              "#version 450 core\nlayout(location = 15) in uvec4 plat_drawOffsets;\n#line 4\n"
              "struct S { float a; };\n#line 6\nvoid main() {}\n");
    EXPECT_EQ(
        library->makeFunction("f_one")->glslSource(),
        "#version 450 core\nuniform uint plat_boundTextures;\n#line 4\nstruct S { float a; };\n"
        "#line 8\nvoid main() {}\n");
    // An unknown name is answered with null, not an exception.
    EXPECT_EQ(library->makeFunction("v_two"), nullptr);
}

TEST(Library, AnEmptySourceGivesAnEmptyLibrary) {
    // Empty text counts as a library without functions, not as a malformed one, so a caller gets
    // an object whose lookups give null.
    auto library = device()->makeLibrary(std::string_view{});
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->functionNames().empty());
    EXPECT_EQ(library->makeFunction("v_quad"), nullptr);
}

// None of these texts has the file header, yet each fails for its own reason: text given in memory
// does not need one. The duplicate case uses a vertex and a fragment function, which shows that
// both kinds share one set of names, and its leading blank line shows that blank lines are
// counted.
TEST(Library, MalformedTextIsRefusedNamingTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c : {
             Case{"void main() {}\n", "line 1: text before the first section"},
             Case{"@vertex\n", "line 1: a function needs a name"},
             Case{"@vertex 9lives\n", "line 1: a function needs a name"},
             Case{"\n@vertex a\n@fragment a\n", "line 3: function \"a\" defined twice"},
             Case{"@common\n@common\n", "line 2: a second @common section"},
             Case{"@kernel k\n", "line 1: unknown directive \"@kernel k\""},
         }) {
        try {
            device()->makeLibrary(std::string_view(c.text));
            // Reached only if nothing was thrown. An exception of another type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const MTLLibraryError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// Gives each test its own bundle folder on disk, without a library file until the test writes one.
class BundleLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests running at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() /
               ("gpu-library-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "Test.bundle" / "Contents" / "Resources");
    }
    // Runs after a failed assertion too, so no folder stays behind.
    void TearDown() override { fs::remove_all(root); }
    void writeLibrary(const std::string& text) {
        // The stream is a temporary that is destroyed at the end of the statement, which flushes
        // and closes the file before a test loads it. Writing again replaces the earlier text.
        std::ofstream(root / "Test.bundle" / "Contents" / "Resources" / "default.metallib") << text;
    }
    fs::path root;
};

TEST_F(BundleLibraryTest, TheDefaultLibraryIsTheBundlesDefaultMetallib) {
    // The test library begins with the header line, which a library file must have.
    writeLibrary(testLibrary);
    auto bundle = Bundle::forPath(root / "Test.bundle");
    ASSERT_NE(bundle, nullptr);
    auto library = device()->makeDefaultLibrary(*bundle);
    EXPECT_NE(library->makeFunction("v_solid"), nullptr);
    EXPECT_NE(library->makeFunction("f_textured"), nullptr);
}

TEST_F(BundleLibraryTest, AMissingOrHeaderlessFileIsAnError) {
    auto bundle = Bundle::forPath(root / "Test.bundle");
    // Only the folders exist at this point, so this is the missing-file case.
    EXPECT_THROW(device()->makeDefaultLibrary(*bundle), MTLLibraryError);
    // The same bundle object is used again after the file appears. The error must now be about the
    // file's first line, which shows that the earlier failure was not remembered.
    writeLibrary("@vertex v\nvoid main() {}\n");
    try {
        device()->makeDefaultLibrary(*bundle);
        ADD_FAILURE() << "accepted a file without the header";
    } catch (const MTLLibraryError& error) {
        EXPECT_NE(std::string(error.what()).find("default.metallib: shader library line 1"),
                  std::string::npos)
            << error.what();
    }
}

// A default.metallib that is no small regular file is refused at once, with the reason.
TEST_F(BundleLibraryTest, AHostileLibraryFileIsRefusedWithItsReason) {
    using floxwyn::testing::AsUnprivilegedUser;
    using floxwyn::testing::HostileKind;
    // All kinds of file take their turn at this one path, the place where the bundle's default
    // library belongs.
    const fs::path file = root / "Test.bundle" / "Contents" / "Resources" / "default.metallib";
    AsUnprivilegedUser::openFolders(root, file.parent_path());
    for (const auto& hostile : floxwyn::testing::hostileFiles()) {
        // The size limit comes from the device class, so the test follows a change to it.
        floxwyn::testing::makeHostileFile(hostile.kind, file, MTLDevice::maximumLibraryFileSize);
        // The flag is true only for the unreadable kind, because permission bits alone do not stop
        // a superuser from reading. The object lives until the end of the iteration and so spans
        // the load below.
        AsUnprivilegedUser unprivileged(hostile.kind == HostileKind::unreadable);
        try {
            device()->makeLibrary(URL::fileURLWithPath(file.string(), false));
            ADD_FAILURE() << hostile.name << " was read";
        } catch (const MTLLibraryError& error) {
            // The first check wants the common wording with the full path, the second the reason
            // that belongs to this kind of file.
            EXPECT_NE(
                std::string(error.what()).find("shader library not readable: " + file.string()),
                std::string::npos)
                << error.what();
            EXPECT_NE(std::string(error.what()).find(hostile.reason), std::string::npos)
                << hostile.name << ": " << error.what();
        }
    }
}

TEST(Library, AFunctionThatDoesNotCompileRefusesTheLibraryWithTheLogAndTheFileLine) {
    try {
        device()->makeLibrary(std::string_view(
            "@vertex v_ok\nvoid main() { gl_Position = vec4(0); }\n"
            "@fragment f_broken\nout vec4 c;\nvoid main() {\n  c = undefinedThing;\n}\n"));
        ADD_FAILURE() << "a broken shader compiled";
    } catch (const MTLLibraryError& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("function f_broken does not compile"), std::string::npos) << what;
        EXPECT_NE(what.find("undefinedThing"), std::string::npos) << what;
        EXPECT_NE(what.find(":6"), std::string::npos) << what; // the file's line 6
    }
}

TEST(Pipeline, MissingOrMismatchedFunctionsThrow) {
    // Both functions are null here, as they would be after two failed lookups by name.
    MTLRenderPipelineDescriptor none;
    EXPECT_THROW(device()->makeRenderPipelineState(none), MTLRenderPipelineError);
    MTLRenderPipelineDescriptor swapped;
    // Both functions exist but sit in the wrong stage, so their type has to be checked, not just
    // their presence.
    swapped.vertexFunction = library()->makeFunction("f_colour");
    swapped.fragmentFunction = library()->makeFunction("v_solid");
    EXPECT_THROW(device()->makeRenderPipelineState(swapped), MTLRenderPipelineError);
    MTLRenderPipelineDescriptor unlinked;
    // Each function compiles alone, so the library is accepted. The fault is between them:
    // location 0 leaves the vertex stage as a vec3 and enters the fragment stage as a vec4, which
    // shows only when the two are linked.
    auto other = device()->makeLibrary(std::string_view(
        "@vertex v\nlayout(location = 0) out vec3 x;\nvoid main() { x = vec3(1); gl_Position = "
        "vec4(0); }\n"
        "@fragment f\nlayout(location = 0) in vec4 x;\nout vec4 c;\nvoid main() { c = x; }\n"));
    unlinked.vertexFunction = other->makeFunction("v");
    unlinked.fragmentFunction = other->makeFunction("f");
    EXPECT_THROW(device()->makeRenderPipelineState(unlinked), MTLRenderPipelineError);
}

} // namespace

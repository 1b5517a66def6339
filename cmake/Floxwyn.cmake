# Helpers shared by every module: warnings, sanitizers, libraries and their tests.

if(FLOXWYN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -O1 -g)
    add_link_options(-fsanitize=address,undefined)
endif()

function(floxwyn_warnings target)
    get_target_property(kind ${target} TYPE)
    if(NOT kind STREQUAL "INTERFACE_LIBRARY")
        # GCC 12 reports -Wrestrict falsely inside std::string concatenation at -O2, and
        # -Wmaybe-uninitialized falsely on std::optional at -O3; the test build keeps the latter.
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wno-restrict
                                                 $<$<CONFIG:Release>:-Wno-maybe-uninitialized>)
    endif()
endfunction()

# floxwyn_library(NAME DIR [DEPS ...] [PRIVATE_DEPS ...])
# Builds every .cpp below src/DIR into a static library. Its headers are reachable only as
# "DIR/Header.hpp" and only by targets that link it, so an include against the dependency
# direction fails to build.
function(floxwyn_library name dir)
    cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
    set(src_dir ${PROJECT_SOURCE_DIR}/src/${dir})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${src_dir}/*.cpp)
    set(include_root ${PROJECT_BINARY_DIR}/include/${name})
    get_filename_component(link_parent ${include_root}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${link_parent})
    if(NOT IS_SYMLINK ${include_root}/${dir})
        file(CREATE_LINK ${src_dir} ${include_root}/${dir} SYMBOLIC)
    endif()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${include_root})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${include_root})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
    floxwyn_warnings(${name})
endfunction()

# floxwyn_tests(NAME DIR [DEPS ...])
# One test executable NAME_tests from every .cpp below tests/DIR, each test its own CTest case.
function(floxwyn_tests name dir)
    if(NOT FLOXWYN_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
    if(NOT sources)
        return()
    endif()
    # The sanitizer defaults are compiled in: a list of environment variables does not survive
    # gtest_discover_tests' property forwarding.
    add_executable(${name}_tests ${sources} ${PROJECT_SOURCE_DIR}/tests/support/SanitizerOptions.cpp)
    target_compile_definitions(${name}_tests PRIVATE
        FLOXWYN_SANITIZER_DIR="${PROJECT_SOURCE_DIR}/cmake/sanitizers")
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_DEPS} GTest::gtest GTest::gmock
                                                GTest::gtest_main)
    target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    floxwyn_warnings(${name}_tests)
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "GTEST_DEATH_TEST_STYLE=threadsafe" TIMEOUT 300)
endfunction()

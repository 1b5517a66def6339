# Helpers shared by every module: warnings, sanitizers, libraries and their tests.

if(FLOXWYN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -O1 -g)
    add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build instruments every library for libFuzzer's coverage feedback; only the targets
# under fuzz/ link the fuzzer's main.
if(FLOXWYN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "FLOXWYN_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    if(FLOXWYN_SANITIZE)
        message(FATAL_ERROR "FLOXWYN_FUZZ brings its own sanitizers: leave FLOXWYN_SANITIZE off")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined)
endif()

function(floxwyn_warnings target)
    get_target_property(kind ${target} TYPE)
    if(NOT kind STREQUAL "INTERFACE_LIBRARY")
        # GCC 12 reports -Wrestrict falsely inside std::string concatenation at -O2, and
        # -Wmaybe-uninitialized falsely on std::optional at -O3; the test build keeps the latter.
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
                                                 $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
                                                 $<$<CONFIG:Release>:-Wno-maybe-uninitialized>)
        # The fuzz build's clang warns of things GCC does not; they are shown, not fatal.
        if(FLOXWYN_FUZZ)
            target_compile_options(${target} PRIVATE -Wno-error)
        endif()
    endif()
endfunction()

# floxwyn_library(NAME DIR [SHARED] [DEPS ...] [PRIVATE_DEPS ...] [EXCLUDE file ...])
# Builds every .cpp below src/DIR (but the EXCLUDE files, relative to it) into a static library,
# or a shared one with SHARED. Its headers are reachable only as
# "DIR/Header.hpp" and only by targets that link it, so an include against the dependency
# direction fails to build.
function(floxwyn_library name dir)
    cmake_parse_arguments(ARG "SHARED" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
    set(src_dir ${PROJECT_SOURCE_DIR}/src/${dir})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${src_dir}/*.cpp)
    foreach(excluded ${ARG_EXCLUDE})
        list(REMOVE_ITEM sources ${src_dir}/${excluded})
    endforeach()
    set(include_root ${PROJECT_BINARY_DIR}/include/${name})
    get_filename_component(link_parent ${include_root}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${link_parent})
    if(NOT IS_SYMLINK ${include_root}/${dir})
        file(CREATE_LINK ${src_dir} ${include_root}/${dir} SYMBOLIC)
    endif()
    if(sources)
        if(ARG_SHARED)
            add_library(${name} SHARED ${sources})
        else()
            add_library(${name} STATIC ${sources})
        endif()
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
    add_executable(${name}_tests ${sources} ${PROJECT_SOURCE_DIR}/tests/support/SanitizerOptions.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
    target_compile_definitions(${name}_tests PRIVATE
        FLOXWYN_SANITIZER_DIR="${PROJECT_SOURCE_DIR}/cmake/sanitizers")
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_DEPS} GTest::gtest GTest::gmock)
    target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    floxwyn_warnings(${name}_tests)
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "GTEST_DEATH_TEST_STYLE=threadsafe" TIMEOUT 300)
endfunction()

# One platform per process: a screen-saver module and its host share one registry of principal
# classes, one main run loop and one set of defaults. So the platform libraries are shared
# libraries, which the host and every module link; a module loaded into the host binds to the
# copies the host already has.
set(FLOXWYN_PLATFORM_LIBRARIES plat_runtime plat_log plat_dispatch plat_tasks plat_foundation plat_graphics
    plat_gpu plat_appkit plat_spritekit plat_screensaver plat_net plat_compression plat_uti plat_items plat_carbon plat_webkit)

# The installed layout below the prefix (see FloxwynInstall.cmake). The installed program finds
# its libraries and its bundle relative to itself, so the folders must be relative.
include(GNUInstallDirs)
set(FLOXWYN_INSTALL_LIBDIR lib/floxwyn)
set(FLOXWYN_INSTALL_BUNDLEDIR ${CMAKE_INSTALL_DATADIR}/floxwyn)
foreach(dir CMAKE_INSTALL_BINDIR CMAKE_INSTALL_DATADIR)
    if(IS_ABSOLUTE "${${dir}}")
        message(FATAL_ERROR "${dir} must be relative to the install prefix: ${${dir}}")
    endif()
endforeach()

# floxwyn_saver_host(TARGET): the executable TARGET can load screen-saver modules.
function(floxwyn_saver_host target)
    target_link_libraries(${target} PRIVATE ${FLOXWYN_PLATFORM_LIBRARIES} ${CMAKE_DL_LIBS})
endfunction()

# floxwyn_module(TARGET SOURCES ... [LIBRARIES ...]): a screen-saver module, a shared library for
# dlopen, linked against the shared platform and the given (static) libraries.
function(floxwyn_module target)
    cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
    add_library(${target} MODULE ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${target} PRIVATE ${FLOXWYN_PLATFORM_LIBRARIES} ${ARG_LIBRARIES})
    # A module's missing symbol must fail the build, not the dlopen.
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
    floxwyn_warnings(${target})
endfunction()

# floxwyn_bundle(NAME IDENTIFIER PRINCIPAL_CLASS VERSION BUILD LIBRARY_TARGET RESOURCES_DIR)
# Lays out ${PROJECT_BINARY_DIR}/bundles/NAME.saver/Contents/ with Info.plist, Linux/ holding
# the module LIBRARY_TARGET and Resources/ copied from RESOURCES_DIR. Target NAME_bundle builds
# it. VERSION is a semantic version, BUILD a build number above 47.
function(floxwyn_bundle)
    cmake_parse_arguments(ARG "" "NAME;IDENTIFIER;PRINCIPAL_CLASS;VERSION;BUILD;LIBRARY_TARGET;RESOURCES_DIR" "" ${ARGN})
    foreach(key NAME IDENTIFIER PRINCIPAL_CLASS VERSION BUILD LIBRARY_TARGET RESOURCES_DIR)
        if(NOT DEFINED ARG_${key} OR ARG_${key} STREQUAL "")
            message(FATAL_ERROR "floxwyn_bundle: ${key} is missing")
        endif()
    endforeach()
    if(NOT ARG_VERSION MATCHES "^(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)$")
        message(FATAL_ERROR "floxwyn_bundle: VERSION ${ARG_VERSION} is no semantic version")
    endif()
    if(NOT ARG_BUILD MATCHES "^[0-9]+$" OR ARG_BUILD LESS_EQUAL 47)
        message(FATAL_ERROR "floxwyn_bundle: BUILD ${ARG_BUILD} must be a number above 47")
    endif()
    set(contents ${PROJECT_BINARY_DIR}/bundles/${ARG_NAME}.saver/Contents)
    set(library_file lib${ARG_NAME}.so)
    set_target_properties(${ARG_LIBRARY_TARGET} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${contents}/Linux
        OUTPUT_NAME ${ARG_NAME} PREFIX lib SUFFIX .so)
    file(MAKE_DIRECTORY ${contents}/Linux ${contents}/Resources)
    file(WRITE ${contents}/Info.plist
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<plist version=\"1.0\">
<dict>
\t<key>CFBundleExecutable</key>
\t<string>${library_file}</string>
\t<key>CFBundleIdentifier</key>
\t<string>${ARG_IDENTIFIER}</string>
\t<key>CFBundleName</key>
\t<string>${ARG_NAME}</string>
\t<key>CFBundlePackageType</key>
\t<string>BNDL</string>
\t<key>CFBundleShortVersionString</key>
\t<string>${ARG_VERSION}</string>
\t<key>CFBundleVersion</key>
\t<string>${ARG_BUILD}</string>
\t<key>NSPrincipalClass</key>
\t<string>${ARG_PRINCIPAL_CLASS}</string>
</dict>
</plist>
")
    add_custom_target(${ARG_NAME}_bundle ALL
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${ARG_RESOURCES_DIR} ${contents}/Resources
        DEPENDS ${ARG_LIBRARY_TARGET}
        COMMENT "Laying out ${ARG_NAME}.saver")
endfunction()

# The emoji artwork: npm packages that scripts/setup installs here, shared by both flavours.
set(FLOXWYN_EMOJI_ARTWORK_DIR ${PROJECT_SOURCE_DIR}/build/emoji-artwork CACHE PATH
    "Where scripts/setup installs the emoji artwork packages")

# floxwyn_emoji_assets(NAME): lays out the artwork as NAME.saver/Contents/Resources/EmojiAssets
# with the program layout_emoji_assets; it runs again only when that program or a package
# changes (and then renders only when the program's bytes or a package differ).
function(floxwyn_emoji_assets name)
    set(packages ${FLOXWYN_EMOJI_ARTWORK_DIR}/node_modules)
    set(manifests ${packages}/@twemoji/svg/package.json
                  ${packages}/emoji-datasource-google/package.json)
    foreach(manifest ${manifests})
        if(NOT EXISTS ${manifest})
            message(FATAL_ERROR "The emoji artwork is missing (${manifest}): run scripts/setup")
        endif()
    endforeach()
    set(apache /usr/share/common-licenses/Apache-2.0)
    set(assets ${PROJECT_BINARY_DIR}/bundles/${name}.saver/Contents/Resources/EmojiAssets)
    set(stamp ${PROJECT_BINARY_DIR}/${name}_emoji_assets.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND layout_emoji_assets --packages ${packages} --apache-license ${apache}
                --out ${assets} --stamp ${stamp}
        DEPENDS layout_emoji_assets ${manifests} ${apache}
        COMMENT "Laying out the emoji artwork of ${name}.saver"
        VERBATIM)
    add_custom_target(${name}_emoji_assets ALL DEPENDS ${stamp})
    add_dependencies(${name}_bundle ${name}_emoji_assets)
endfunction()

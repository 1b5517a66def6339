# What `cmake --install` puts under the prefix: the program in bin/, the platform's shared
# libraries in lib/floxwyn/, the saver bundle in share/floxwyn/ and the xscreensaver hack
# description in share/xscreensaver/config/. Installed run paths are relative to $ORIGIN, so an
# installed tree works from any prefix, even one moved after installing; the build tree keeps
# its own absolute run paths. Every rule is in the component "floxwyn": an install of just that
# component writes its own manifest and leaves install_manifest.txt to the user's installs.
if(FLOXWYN_SANITIZE)
    # Sanitized binaries need the sanitizer runtime and the suppressions of the source tree.
    install(CODE "message(FATAL_ERROR \"This build has the sanitizers on and is not for \
installing; install the release flavour: cmake -S . -B build/release -G Ninja \
-DCMAKE_BUILD_TYPE=Release && cmake --build build/release && cmake --install build/release\")")
    return()
endif()

# floxwyn_origin_rpath(TARGET DIR): TARGET, installed in DIR below the prefix, finds the platform
# libraries through a run path relative to itself.
function(floxwyn_origin_rpath target dir)
    file(RELATIVE_PATH relative /prefix/${dir} /prefix/${FLOXWYN_INSTALL_LIBDIR})
    if(relative STREQUAL "")
        set(rpath "$ORIGIN")
    else()
        set(rpath "$ORIGIN/${relative}")
    endif()
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "${rpath}")
endfunction()

# floxwyn_install_bundle(NAME TARGET): the bundle NAME.saver as the build laid it out, with
# whatever its Resources/ hold, and its module TARGET installed with a relocatable run path.
function(floxwyn_install_bundle name target)
    set(linux_dir ${FLOXWYN_INSTALL_BUNDLEDIR}/${name}.saver/Contents/Linux)
    install(DIRECTORY ${PROJECT_BINARY_DIR}/bundles/${name}.saver
            DESTINATION ${FLOXWYN_INSTALL_BUNDLEDIR} USE_SOURCE_PERMISSIONS COMPONENT floxwyn
            PATTERN lib${name}.so EXCLUDE)
    install(TARGETS ${target} LIBRARY DESTINATION ${linux_dir} COMPONENT floxwyn)
    floxwyn_origin_rpath(${target} ${linux_dir})
endfunction()

install(TARGETS floxwyn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT floxwyn)
floxwyn_origin_rpath(floxwyn ${CMAKE_INSTALL_BINDIR})

install(TARGETS ${FLOXWYN_PLATFORM_LIBRARIES} LIBRARY DESTINATION ${FLOXWYN_INSTALL_LIBDIR}
        COMPONENT floxwyn)
foreach(library ${FLOXWYN_PLATFORM_LIBRARIES})
    floxwyn_origin_rpath(${library} ${FLOXWYN_INSTALL_LIBDIR})
endforeach()

# The web view's engine, which the web view loads from beside its own library.
install(TARGETS plat_webkit_gtk LIBRARY DESTINATION ${FLOXWYN_INSTALL_LIBDIR} COMPONENT floxwyn)
floxwyn_origin_rpath(plat_webkit_gtk ${FLOXWYN_INSTALL_LIBDIR})

floxwyn_install_bundle(Floxwyn_Nimb floxwyn_nimb)

install(FILES ${PROJECT_SOURCE_DIR}/src/host/xscreensaver/floxwyn.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config COMPONENT floxwyn)

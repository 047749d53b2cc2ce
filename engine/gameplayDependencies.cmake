# The libraries the engine links, as imported targets of the engine's own
# (gameplay::lua, gameplay::bullet, ...), made the same way by the engine's
# build (engine/CMakeLists.txt) and by the installed package
# (gameplayConfig.cmake). The names are the package's, never ones a game gives
# its own finds (PkgConfig::LUA, PNG::PNG, OpenGL::GL, Threads::Threads), so a
# game that finds the C build of Lua as LUA before or after the engine keeps
# its target, and the engine keeps the C++ build it was compiled against, also
# when the game links the C build ahead of the engine.
#
#     gameplay_import_dependencies(<missing-variable> [GLOBAL])
#
# makes their targets (GLOBAL: visible to the whole build) and sets
# <missing-variable> to the modules pkg-config does not find; when it finds
# them all, and only then, the variable is empty and the targets are made.
function(gameplay_import_dependencies missing)
    find_package(PkgConfig QUIET)
    if(NOT PKG_CONFIG_FOUND)
        set(${missing} pkg-config PARENT_SCOPE)
        return()
    endif()
    set(absent "")
    set(found "")
    # Each dependency: the target's name after gameplay::, then its pkg-config modules.
    foreach(dependency
            "bullet;bullet"           # the float build, never bullet-float64
            "lua;lua5.2-c++"          # 5.2 built as C++ (its .pc says 5.2.0): a script error unwinds
                                      # native frames as a C++ exception, running their destructors
            "openal;openal"
            "vorbisfile;vorbisfile;vorbis;ogg"
            "png;libpng"              # (which brings zlib)
            "gl;opengl;glx"           # libOpenGL and libGLX, as FindOpenGL's OpenGL::GL
            "sdl2;sdl2>=2.26")
        list(POP_FRONT dependency name)
        # The cache entries pkg-config leaves are named after this prefix, the engine's too.
        pkg_check_modules(gameplay_${name} QUIET ${dependency})
        if(gameplay_${name}_FOUND)
            list(APPEND found ${name})
        else()
            list(APPEND absent ${dependency})
        endif()
    endforeach()
    set(${missing} ${absent} PARENT_SCOPE)
    if(absent)
        return()
    endif()
    foreach(name IN LISTS found)
        set(prefix gameplay_${name})
        add_library(gameplay::${name} INTERFACE IMPORTED ${ARGN})
        set_target_properties(gameplay::${name} PROPERTIES
            INTERFACE_INCLUDE_DIRECTORIES "${${prefix}_INCLUDE_DIRS}"
            INTERFACE_LINK_LIBRARIES "${${prefix}_LINK_LIBRARIES}"
            INTERFACE_LINK_OPTIONS "${${prefix}_LDFLAGS_OTHER}"
            INTERFACE_COMPILE_OPTIONS "${${prefix}_CFLAGS_OTHER}")
    endforeach()
    # Debian's two builds of Lua export the same symbols, and the first one loaded serves every
    # call in the process, the engine's too. The C++ build goes on the link line ahead of the
    # libraries (link options come first), so a game that links the C build for itself, in any
    # order, still leaves the engine the build it was compiled for.
    list(GET gameplay_lua_LINK_LIBRARIES 0 lua)
    set_property(TARGET gameplay::lua APPEND PROPERTY INTERFACE_LINK_OPTIONS
        "LINKER:--push-state,--no-as-needed,${lua},--pop-state")
    # Threads as GCC and Clang link them; on a C library with threads built in it adds nothing.
    add_library(gameplay::threads INTERFACE IMPORTED ${ARGN})
    set_target_properties(gameplay::threads PROPERTIES INTERFACE_LINK_OPTIONS -pthread)
endfunction()

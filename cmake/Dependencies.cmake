# Third-party libraries, all from Debian's packages.
find_package(Threads REQUIRED)
find_package(X11 REQUIRED)
find_package(OGRE 1.12 REQUIRED COMPONENTS Bites Overlay CONFIG)
find_package(PkgConfig REQUIRED)
pkg_check_modules(OIS REQUIRED IMPORTED_TARGET OIS)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
find_package(OpenAL REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS thread date_time)
find_package(Bullet REQUIRED)
# The generators of the sources and data the build makes (scripts/*.py).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_package(GTest REQUIRED)

add_library(bullet_all INTERFACE)
target_include_directories(bullet_all SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(bullet_all INTERFACE BulletWorldImporter BulletFileLoader ConvexDecomposition ${BULLET_LIBRARIES})

add_library(openal_all INTERFACE)
target_include_directories(openal_all SYSTEM INTERFACE ${OPENAL_INCLUDE_DIR})
target_link_libraries(openal_all INTERFACE ${OPENAL_LIBRARY})

# The plug-in folder OGRE was installed with, for loading the GL render system and image codecs.
set(GAME_OGRE_PLUGIN_DIR ${OGRE_PLUGIN_DIR})

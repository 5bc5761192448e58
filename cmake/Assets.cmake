# The art and sound programs draw and synthesize every resource at build time;
# the embed tool compiles them into the game.
set(VRILLOX_ASSET_DIR ${CMAKE_BINARY_DIR}/assets)
set(VRILLOX_SOUND_NAMES SHOOT1 BLOCKGETR KNACK EXPL1 FRESS BING EXPL2 GOINGUP GOINGDN TANK MIENE SUCCESS LEVEL NEWLIFE)

file(GLOB VRILLOX_ART_SOURCES CONFIGURE_DEPENDS assets/art/*.cpp)
add_executable(vrillox-art ${VRILLOX_ART_SOURCES} display/palette.cpp)
target_include_directories(vrillox-art PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(vrillox-art PRIVATE PkgConfig::PNG)

file(GLOB VRILLOX_SOUND_SOURCES CONFIGURE_DEPENDS assets/sounds/*.cpp)
add_executable(vrillox-sounds ${VRILLOX_SOUND_SOURCES})
target_include_directories(vrillox-sounds PRIVATE ${CMAKE_SOURCE_DIR})

add_executable(vrillox-embed tools/embed/embed_resources.cpp)

set(VRILLOX_ART_OUTPUTS ${VRILLOX_ASSET_DIR}/sprites.bmp ${VRILLOX_ASSET_DIR}/sprites-preview.png ${VRILLOX_ASSET_DIR}/icon.png)
add_custom_command(OUTPUT ${VRILLOX_ART_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VRILLOX_ASSET_DIR}
  COMMAND vrillox-art ${VRILLOX_ASSET_DIR}
  DEPENDS vrillox-art
  COMMENT "Drawing the sprite sheet")

set(VRILLOX_SOUND_FILES "")
set(VRILLOX_EMBED_ARGS BITMAP SPRITES ${VRILLOX_ASSET_DIR}/sprites.bmp)
foreach(name IN LISTS VRILLOX_SOUND_NAMES)
  list(APPEND VRILLOX_SOUND_FILES ${VRILLOX_ASSET_DIR}/${name}.wav)
  list(APPEND VRILLOX_EMBED_ARGS WAVE ${name} ${VRILLOX_ASSET_DIR}/${name}.wav)
endforeach()
add_custom_command(OUTPUT ${VRILLOX_SOUND_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VRILLOX_ASSET_DIR}
  COMMAND vrillox-sounds ${VRILLOX_ASSET_DIR}
  DEPENDS vrillox-sounds
  COMMENT "Synthesizing the sound effects")

set(VRILLOX_RESOURCES_CPP ${CMAKE_BINARY_DIR}/generated/embedded_resources.cpp)
add_custom_command(OUTPUT ${VRILLOX_RESOURCES_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND vrillox-embed ${VRILLOX_RESOURCES_CPP} ${VRILLOX_EMBED_ARGS}
  DEPENDS vrillox-embed ${VRILLOX_ART_OUTPUTS} ${VRILLOX_SOUND_FILES}
  COMMENT "Embedding the resources")

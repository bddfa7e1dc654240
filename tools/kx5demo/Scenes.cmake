# kx5scenes: the demo's scenes and their rendering, public API only (only include/ is on the
# include path). It names no library to link: the kx5demo tool links the shared kx5gdip, the
# test suite its internal static library.
set(KX5_SCENES_DIR ${CMAKE_CURRENT_LIST_DIR})
file(GLOB KX5_SCENE_SOURCES CONFIGURE_DEPENDS ${KX5_SCENES_DIR}/*Scene.cpp)
add_library(kx5scenes STATIC ${KX5_SCENES_DIR}/Scenes.cpp ${KX5_SCENE_SOURCES})
target_include_directories(kx5scenes PUBLIC ${KX5_SCENES_DIR} ${PROJECT_SOURCE_DIR}/include)
target_compile_options(kx5scenes PRIVATE ${KX5_WARNINGS})

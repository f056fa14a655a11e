# nlohmann/json, header-only, from the build machine's Debian package (nlohmann-json3-dev),
# as the target quenlark_json. A native build takes the package as it is. A cross build
# confines its header search to the MinGW sysroot, and the package's own include directory
# is the build machine's /usr/include, which must never reach a Windows compile: so only
# the library's one header directory is linked into the build tree and added from there.
if(CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json 3.11 REQUIRED CONFIG NO_CMAKE_FIND_ROOT_PATH)
else()
  find_package(nlohmann_json 3.11 REQUIRED CONFIG)
endif()

add_library(quenlark_json INTERFACE)
if(CMAKE_CROSSCOMPILING)
  get_target_property(quenlark_json_include_dirs nlohmann_json::nlohmann_json
                      INTERFACE_INCLUDE_DIRECTORIES)
  find_path(quenlark_json_include_dir nlohmann/json.hpp PATHS ${quenlark_json_include_dirs}
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT quenlark_json_include_dir)
    message(FATAL_ERROR "nlohmann/json.hpp not found in ${quenlark_json_include_dirs}")
  endif()
  set(quenlark_json_tree ${CMAKE_BINARY_DIR}/nlohmann-json/include)
  file(MAKE_DIRECTORY ${quenlark_json_tree})
  file(CREATE_LINK ${quenlark_json_include_dir}/nlohmann ${quenlark_json_tree}/nlohmann SYMBOLIC)
  target_include_directories(quenlark_json SYSTEM INTERFACE ${quenlark_json_tree})
else()
  target_link_libraries(quenlark_json INTERFACE nlohmann_json::nlohmann_json)
endif()

# Included right after project() by the windows-gui preset: points FindwxWidgets at the
# static wxMSW that script/build-wxmsw keeps in the per-machine cache, building it first if
# this machine has none yet (some minutes, once).
if(NOT EXISTS "${wxWidgets_CONFIG_EXECUTABLE}")
  message(STATUS "Looking for the cached wxMSW build (script/build-wxmsw)")
  execute_process(COMMAND "${CMAKE_CURRENT_LIST_DIR}/../script/build-wxmsw"
                  OUTPUT_VARIABLE quenlark_wxmsw_prefix OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE quenlark_wxmsw_result)
  if(NOT quenlark_wxmsw_result EQUAL 0 OR NOT EXISTS "${quenlark_wxmsw_prefix}/bin/wx-config")
    message(FATAL_ERROR "script/build-wxmsw failed; its messages are above")
  endif()
  set(wxWidgets_CONFIG_EXECUTABLE "${quenlark_wxmsw_prefix}/bin/wx-config"
      CACHE FILEPATH "wx-config of the static wxMSW build" FORCE)
endif()
# The cache holds only the static build; ask for it by name all the same.
set(wxWidgets_CONFIG_OPTIONS --static)
# The toolkit's libraries live outside the MinGW sysroot that the toolchain confines the
# library search to; FindwxWidgets checks each of them with find_library.
get_filename_component(quenlark_wxmsw_prefix "${wxWidgets_CONFIG_EXECUTABLE}" DIRECTORY)
get_filename_component(quenlark_wxmsw_prefix "${quenlark_wxmsw_prefix}" DIRECTORY)
list(APPEND CMAKE_FIND_ROOT_PATH "${quenlark_wxmsw_prefix}")

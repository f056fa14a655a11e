# quenlark_version_resource(TARGET DESCRIPTION): gives a Windows program its version
# information (the version resource) from project(VERSION). Nothing on other systems.
function(quenlark_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  enable_language(RC)
  set(quenlark_version_name ${target})
  set(quenlark_version_description ${description})
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_info.rc.in ${resource} @ONLY)
  target_sources(${target} PRIVATE ${resource})
endfunction()

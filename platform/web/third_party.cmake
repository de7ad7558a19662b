# The libraries the engine core reads files with, compiled for the browser from Debian's own
# source packages (scripts/web.sh unpacks them into QUILLOR_WEB_SOURCES): zlib (a PNG header's
# check sum), FreeType (only the TrueType path the game's font takes) and pugixml. No libpng:
# the page has the browser decode the pictures. Each gets the target name its find_package()
# gives on the desktop, so the engine's CMakeLists is the same.
set(QUILLOR_WEB_SOURCES "" CACHE PATH "Unpacked Debian sources of zlib, freetype and pugixml")
foreach(name zlib freetype pugixml)
  file(GLOB found LIST_DIRECTORIES true "${QUILLOR_WEB_SOURCES}/${name}-*")
  list(FILTER found EXCLUDE REGEX "\\.(dsc|tar\\..*)$")
  if(NOT found)
    message(FATAL_ERROR "no ${name} sources in ${QUILLOR_WEB_SOURCES} (scripts/web.sh fetches them)")
  endif()
  list(GET found 0 dir)
  string(REGEX REPLACE "[^a-z]" "" var ${name})
  set(src_${var} ${dir})
endforeach()

# For size: every byte crosses a phone's link before the first frame, and these libraries are not
# where the start spends its time (6 KB gzip less, the same first frame).
set(third_party_flags -Os -w)

add_library(web_zlib STATIC)
foreach(f adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil)
  target_sources(web_zlib PRIVATE ${src_zlib}/${f}.c)
endforeach()
target_include_directories(web_zlib PUBLIC ${src_zlib})
target_compile_options(web_zlib PRIVATE ${third_party_flags})
add_library(ZLIB::ZLIB ALIAS web_zlib)

add_library(web_freetype STATIC)
foreach(f base/ftsystem base/ftinit base/ftdebug base/ftbase base/ftbitmap base/ftglyph base/ftstroke
          truetype/truetype sfnt/sfnt smooth/smooth)
  target_sources(web_freetype PRIVATE ${src_freetype}/src/${f}.c)
endforeach()
target_include_directories(web_freetype PUBLIC ${src_freetype}/include PRIVATE ${CMAKE_CURRENT_LIST_DIR}/freetype)
target_compile_definitions(web_freetype PRIVATE FT2_BUILD_LIBRARY "FT_CONFIG_MODULES_H=<quillor_ftmodule.h>"
                           "FT_CONFIG_OPTIONS_H=<quillor_ftoption.h>")
target_compile_options(web_freetype PRIVATE ${third_party_flags})
add_library(Freetype::Freetype ALIAS web_freetype)

add_library(web_pugixml STATIC ${src_pugixml}/src/pugixml.cpp)
target_include_directories(web_pugixml PUBLIC ${src_pugixml}/src)
target_compile_options(web_pugixml PRIVATE ${third_party_flags})
add_library(pugixml::pugixml ALIAS web_pugixml)

# nlohmann/json is one header: the Debian package's copy, seen alone (not the host's /usr/include).
find_file(QUILLOR_JSON_HEADER nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
get_filename_component(json_dir ${QUILLOR_JSON_HEADER} DIRECTORY)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/web_json/nlohmann)
file(GLOB json_headers ${json_dir}/*.hpp)
file(COPY ${json_headers} DESTINATION ${CMAKE_BINARY_DIR}/web_json/nlohmann)
file(COPY ${json_dir}/detail ${json_dir}/thirdparty DESTINATION ${CMAKE_BINARY_DIR}/web_json/nlohmann)
add_library(web_json INTERFACE)
target_include_directories(web_json INTERFACE ${CMAKE_BINARY_DIR}/web_json)
add_library(nlohmann_json::nlohmann_json ALIAS web_json)

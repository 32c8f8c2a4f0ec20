# The browser build: configured by scripts/web with emcmake and the wasm library prefix
# (CMAKE_PREFIX_PATH). It makes build/web-cmake/nockout.{js,wasm,data} and the bare floor page;
# scripts/web lays them out in build/web/ with the page, the manifest and the service worker.
#
# No threads: the libraries are built without -pthread, so the page needs no cross-origin
# isolation and runs on every phone browser; slow work runs between frames.

set(NOCKOUT_CONTENT_PATH "/content")
# The game throws and catches (a store that does not read, a content error).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
set(CMAKE_EXECUTABLE_SUFFIX ".js")

# The prefix's SDL2 companions are static-only builds: give them the names the desktop build uses.
foreach(lib SDL2_image SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
  endif()
endforeach()

# The game's text comes from the DejaVu faces at their Debian path, preloaded at the same path.
set(NOCKOUT_WEB_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "where DejaVuSans*.ttf are")

set(NOCKOUT_WEB_COMMON_LINK
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  # SDL's audio needs these two from emscripten's library (a file: make would eat the dollars).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json"
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=2
)

function(nockout_web_targets)
  target_compile_options(nk_platform PRIVATE -Wno-deprecated-declarations)
  # Static libraries: Cairo's own dependencies (pixman, FreeType, libpng, zlib) are linked by name.
  target_link_libraries(nk_platform PRIVATE ${CAIRO_STATIC_LDFLAGS})
  target_link_options(nockout PRIVATE
    ${NOCKOUT_WEB_COMMON_LINK}
    -lidbfs.js
    -lwebsocket.js
    -sFETCH=1
    # The game's requests keep nothing in IndexedDB: without this the page opens a database of
    # its own for them before the game may start.
    -sFETCH_SUPPORT_INDEXEDDB=0
    # SDL's renderer needs no WebGL extension: none is switched on when the context is made
    # (switching on every one the browser has costs tens of milliseconds before the first frame).
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0
    -sFORCE_FILESYSTEM=1
    "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"IDBFS\",\"callMain\",\"ccall\",\"cwrap\"]"
    "-sEXPORTED_FUNCTIONS=[\"_main\",\"_malloc\",\"_free\"]"
    # (SHELL: keeps CMake from folding the repeated --preload-file words into one)
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${NOCKOUT_WEB_FONT_DIR}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    "SHELL:--preload-file ${NOCKOUT_WEB_FONT_DIR}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
  )
  set_property(TARGET nockout APPEND PROPERTY LINK_DEPENDS
    "${CMAKE_SOURCE_DIR}/content/campaign.json" "${CMAKE_SOURCE_DIR}/content/items.json")

  # The floor the browser measurements compare against: a bare SDL2 page that opens a canvas
  # and presents, nothing else.
  add_executable(bare_page ${CMAKE_SOURCE_DIR}/bench/floor/bare_page.cpp)
  target_link_libraries(bare_page PRIVATE SDL2::SDL2)
  # Its context is made as the game's is (no WebGL extension switched on), so the two first frames
  # differ only by what the game does.
  target_link_options(bare_page PRIVATE ${NOCKOUT_WEB_COMMON_LINK}
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0)
endfunction()

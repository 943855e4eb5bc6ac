# JUCE's modules, compiled once into one static library that every target of the program links.
if(CMAKE_CROSSCOMPILING AND NOT JUCE_DIR)
    set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5)
endif()
find_package(JUCE 7.0.5 CONFIG REQUIRED)

add_library(plexa_juce STATIC)
target_link_libraries(plexa_juce
    PRIVATE
        juce::juce_core
        juce::juce_data_structures
        juce::juce_events
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_opengl
        juce::juce_audio_basics
        juce::juce_audio_devices)

target_compile_definitions(plexa_juce
    PUBLIC
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_CURL=1
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
        JUCE_WEB_BROWSER=0
        JUCE_STANDALONE_APPLICATION=1
        JUCE_APPLICATION_NAME_STRING="Taldo-M Plexa"
        JUCE_APPLICATION_VERSION_STRING="1.26"
    INTERFACE
        $<TARGET_PROPERTY:plexa_juce,COMPILE_DEFINITIONS>)

# Consumers see JUCE's headers as system headers, so our warning flags do not apply to them.
target_include_directories(plexa_juce SYSTEM INTERFACE $<TARGET_PROPERTY:plexa_juce,INCLUDE_DIRECTORIES>)

# JUCE's own code: no warnings of ours, and GCC's false -Wdangling-pointer on ListenerList silenced.
target_compile_options(plexa_juce PRIVATE -w)

# The sanitizer build checks JUCE's code for memory errors (a component used after its deletion
# mostly shows inside JUCE) but leaves UndefinedBehaviorSanitizer to the program's own code: its
# checks of JUCE's arithmetic would find nothing of ours and make JUCE's modules, the largest
# compilations of the build, take twice as long.
if(PLEXA_SANITIZE MATCHES "undefined")
    target_compile_options(plexa_juce PRIVATE -fno-sanitize=undefined)
endif()

if(WIN32)
    # Debian's JUCE reads images through the system's zlib, libpng and libjpeg. For MinGW only zlib
    # is packaged; scripts/build-mingw-image-libs.sh builds the other two into this prefix.
    set(PLEXA_MINGW_IMAGE_LIBS ${CMAKE_BINARY_DIR}/deps/prefix CACHE PATH
        "Prefix holding the static MinGW builds of libpng and libjpeg-turbo")
    list(APPEND CMAKE_FIND_ROOT_PATH ${PLEXA_MINGW_IMAGE_LIBS})
    set(ZLIB_USE_STATIC_LIBS ON)  # zlib ships an import library (zlib1.dll) beside its static one
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    target_link_libraries(plexa_juce PUBLIC PNG::PNG JPEG::JPEG ZLIB::ZLIB)
else()
    target_link_libraries(plexa_juce
        PUBLIC juce::pkgconfig_JUCE_CURL_LINUX_DEPS juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# Device modules: programs and libraries that the handset loads from its file system. Each is an
# ELF shared object named as on the device ("norvplus.exe"), built with hidden visibility so that it
# exports only its entry points, and linked against the platform. Modules land in the folder a
# fresh image takes its \Windows files from, unless OUTPUT_DIR names another (test modules).
function(add_device_module target)
    cmake_parse_arguments(ARG "" "DEVICE_NAME;RESOURCES;OUTPUT_DIR" "SOURCES" ${ARGN})
    if(NOT ARG_OUTPUT_DIR)
        set(ARG_OUTPUT_DIR ${HANDSET_MODULE_DIR})
    endif()
    set(sources ${ARG_SOURCES})
    if(ARG_RESOURCES)
        set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
        add_custom_command(
            OUTPUT ${generated}
            COMMAND rc --depfile ${generated}.d ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_RESOURCES} ${generated}
            DEPENDS rc ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_RESOURCES}
            # rc lists the headers and files the script pulls in, so editing them recompiles it.
            DEPFILE ${generated}.d
            COMMENT "Compiling resources of ${ARG_DEVICE_NAME}")
        list(APPEND sources ${generated})
    endif()
    add_library(${target} MODULE ${sources})
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${ARG_DEVICE_NAME}
        SUFFIX ""
        LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${target} PRIVATE platform)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
    if(ARG_OUTPUT_DIR STREQUAL HANDSET_MODULE_DIR)
        add_dependencies(device_modules ${target})
    endif()
endfunction()

# Resources linked into a program that holds several blobs (the built-in programs of the handset,
# compiled into one library): compiles RC_FILE (relative to the calling folder) into a source that
# defines SYMBOL and SYMBOL_size and adds it to target. Declare them where used as
#   extern "C" const unsigned char SYMBOL[]; extern "C" const unsigned long SYMBOL_size;
# and hand std::span(SYMBOL, SYMBOL_size) to registerBuiltin.
function(add_resource_blob target rc_file symbol)
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/${symbol}_resources.cpp)
    add_custom_command(
        OUTPUT ${generated}
        COMMAND rc --depfile ${generated}.d --symbol ${symbol} ${CMAKE_CURRENT_SOURCE_DIR}/${rc_file} ${generated}
        DEPENDS rc ${CMAKE_CURRENT_SOURCE_DIR}/${rc_file}
        DEPFILE ${generated}.d
        COMMENT "Compiling resources ${symbol}")
    target_sources(${target} PRIVATE ${generated})
endfunction()

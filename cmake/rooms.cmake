# A room is one folder of the source tree and one static library. Its headers are reached as
# "<room>/<file>.h" through an include root in the build tree that holds that room alone, so a
# room sees exactly the rooms its library links: the rooms named BELOW and, through them, the
# rooms below those. Including a header of any other room fails to compile. A new room between
# two others (record/ between form/ and serial/) changes one line of the rooms already there:
# the upper room's BELOW names the new room, whose own pmtest_room names the lower one.
#
# Each room is also linked whole into a program of its own beside only what it declares, so
# that a room using a library it does not name (Qt Widgets in serial/, Qt in modbus/) fails to
# link even where every program that uses the room happens to link that library too.
#
#   pmtest_room(NAME [MOC] [BELOW rooms...] [LIBRARIES libraries...] SOURCES files...)
function(pmtest_room name)
    cmake_parse_arguments(PARSE_ARGV 1 ROOM "MOC" "" "BELOW;LIBRARIES;SOURCES")
    set(root ${CMAKE_BINARY_DIR}/rooms/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
    if(NOT ROOM_SOURCES)  # headers only
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${root})
        target_link_libraries(${name} INTERFACE ${ROOM_BELOW} ${ROOM_LIBRARIES})
        return()
    endif()
    add_library(${name} STATIC ${ROOM_SOURCES})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${ROOM_BELOW} ${ROOM_LIBRARIES})
    set(check_main ${CMAKE_BINARY_DIR}/rooms/link_check_main.cpp)
    if(NOT EXISTS ${check_main})
        file(WRITE ${check_main} "int main() { return 0; }\n")
    endif()
    add_executable(${name}_link_check ${check_main})
    target_link_libraries(${name}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
    set_target_properties(${name}_link_check PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/rooms)
    if(ROOM_MOC)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
endfunction()

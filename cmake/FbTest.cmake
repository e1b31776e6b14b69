# fb_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI])
#
# One QtTest executable, linked against the subsystem libraries it tests and the
# compiled application resources; configuration, data and cache folders of its own
# keep it away from the user's settings. Runs headless on the offscreen platform, unless
# GUI is given (whole-program tests bring their own X server).
function(fb_add_test name)
    cmake_parse_arguments(T "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES} $<TARGET_OBJECTS:fb_qrc> $<TARGET_OBJECTS:fb_testenv>)
    target_link_libraries(${name} PRIVATE Qt5::Test fb_testsupport ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set(env "FB_SHARED_DIR=${FB_SHARED_DIR}" "FB_BINARY_DIR=${CMAKE_BINARY_DIR}")
    if(NOT T_GUI)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
endfunction()

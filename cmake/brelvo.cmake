# Qt's own headers are the slow part of every translation unit.
set(BRELVO_PCH_HEADERS
    <QtCore/QtCore>
    <QtGui/QtGui>
    <QtWidgets/QtWidgets>
    <QtNetwork/QtNetwork>
    <QCoro/QCoroTask>
    <QCoro/QCoroNetworkReply>
    <vector> <memory> <functional> <optional> <variant> <string>)

# One test binary per area: links the application's static library and the shared harness.
#   brelvo_add_test_area(core LABELS unit peer SOURCES a_test.cpp b_test.cpp)
function(brelvo_add_test_area area)
    cmake_parse_arguments(ARG "" "" "SOURCES;LABELS;LIBS" ${ARGN})
    set(target "${area}_tests")
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE brelvo_test_support ${ARG_LIBS})
    if(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    gtest_discover_tests(${target}
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
        PROPERTIES LABELS "${ARG_LABELS}"
        DISCOVERY_TIMEOUT 60
        NO_PRETTY_VALUES)
endfunction()

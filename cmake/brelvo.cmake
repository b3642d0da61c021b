# Build-cost choices (measured figures in docs/architecture.md).

# Third-party headers that nearly every translation unit reads and that never change between
# builds. Kept short on purpose: Qt's module umbrella headers made a 390 MB precompiled header
# whose loading cost more than it saved.
set(BRELVO_PCH_HEADERS
    <algorithm> <chrono> <functional> <memory> <optional> <stdexcept> <string> <variant> <vector>
    <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue>
    <QList> <QObject> <QPointer> <QString> <QStringList> <QUrl>
    <QWidget> <QLabel> <QPainter> <QPushButton> <QVBoxLayout>
    <QCoro/QCoroTask>)

# mold, else lld: linking the test programs is a large share of a build with the default linker.
function(brelvo_choose_linker)
    foreach(linker mold lld)
        find_program(BRELVO_LINKER_${linker} ld.${linker})
        if(BRELVO_LINKER_${linker})
            add_link_options("-fuse-ld=${linker}")
            message(STATUS "Linker: ${BRELVO_LINKER_${linker}}")
            return()
        endif()
    endforeach()
endfunction()

function(brelvo_enable_moc target)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

# Test programs are compiled as position-independent code, like the harness, so that every test
# area reads the harness's one precompiled header (a PIE object cannot use a PIC header).
function(brelvo_test_objects target)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${target} PRIVATE -fPIC)
    target_precompile_headers(${target} REUSE_FROM brelvo_test_support)
endfunction()

# One test binary per area: links the application's shared library and the shared harness.
#   brelvo_add_test_area(core LABELS unit SOURCES a_test.cpp b_test.cpp)
# PEER_TESTS, a gtest filter ("TableTest.*:BucketTest.*"), names the tests that need a local peer:
# they are labelled "peer" and the others take LABELS (ctest keeps only the first of a list).
function(brelvo_add_test_area area)
    cmake_parse_arguments(ARG "MOC" "PEER_TESTS" "SOURCES;LABELS;LIBS" ${ARGN})
    set(target "${area}_tests")
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE brelvo_test_support ${ARG_LIBS})
    brelvo_test_objects(${target})
    if(ARG_MOC)
        brelvo_enable_moc(${target})
    endif()
    if(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    set(others)
    if(ARG_PEER_TESTS)
        gtest_discover_tests(${target}
            WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
            TEST_FILTER "${ARG_PEER_TESTS}"
            PROPERTIES LABELS peer
            DISCOVERY_TIMEOUT 60
            NO_PRETTY_VALUES)
        set(others TEST_FILTER "-${ARG_PEER_TESTS}")
    endif()
    gtest_discover_tests(${target}
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
        ${others}
        PROPERTIES LABELS "${ARG_LABELS}"
        DISCOVERY_TIMEOUT 60
        NO_PRETTY_VALUES)
endfunction()

# A helper program a test starts (a writer killed mid-write, a probe): links the shared library.
function(brelvo_add_test_helper name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE brelvo_core_shared)
endfunction()

# Build-cost choices (measured figures in docs/build.md).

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
# area reads the harness's one precompiled header (a PIE object cannot use a PIC header). They
# compile without optimisation (docs/build.md): the library they test keeps the build's own level.
function(brelvo_test_objects target)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${target} PRIVATE -fPIC ${BRELVO_TEST_OPTIMISATION})
    target_precompile_headers(${target} REUSE_FROM brelvo_test_support)
endfunction()

# One test binary per area: links the application's shared library and the shared harness.
# Each test carries one label, for what it needs (README.md, "Test labels"): unit (no peer, no
# widget), peer (a peer that scripts/test starts), widget (builds widgets, offscreen) or e2e. An
# area's tests take LABEL (unit unless given), but for those named under UNIT, PEER and WIDGET: a
# suite ("PosScreenTest", with its parameterised instances) or one test ("TillTiles.OnHandPillTones"),
# which wins over its suite's entry. The discovery's filter splits the one program by label, so
# nothing compiles twice. Suites named under SERIAL (of the area's label) run with no other test
# beside them: what they read back is shared by the whole run (the session bus's keyring).
#   brelvo_add_test_area(pos SOURCES a_test.cpp b_test.cpp PEER CartsRemoteTest WIDGET PosScreenTest)
function(brelvo_add_test_area area)
    cmake_parse_arguments(ARG "MOC" "LABEL" "SOURCES;LIBS;UNIT;PEER;WIDGET;SERIAL" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "brelvo_add_test_area(${area}): unknown arguments ${ARG_UNPARSED_ARGUMENTS} "
                            "(LABEL gives the area's label; UNIT, PEER and WIDGET name suites or tests)")
    endif()
    set(target "${area}_tests")
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE brelvo_test_support ${ARG_LIBS})
    brelvo_test_objects(${target})
    if(ARG_MOC)
        brelvo_enable_moc(${target})
    endif()
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    set(kinds unit peer widget)
    foreach(label IN LISTS kinds)
        string(TOUPPER "${label}" key)
        set(patterns_${label})
        set(tests_${label})
        foreach(entry IN LISTS ARG_${key})
            if(entry MATCHES "\\.")
                list(APPEND patterns_${label} "${entry}" "*/${entry}/*")
                list(APPEND tests_${label} "${entry}" "*/${entry}/*")
            else()
                list(APPEND patterns_${label} "${entry}.*" "*/${entry}.*")
            endif()
        endforeach()
    endforeach()
    set(named)
    foreach(label IN LISTS kinds)
        if(NOT patterns_${label})
            continue()
        endif()
        set(others)
        foreach(other IN LISTS kinds)
            if(NOT other STREQUAL label)
                list(APPEND others ${tests_${other}})
            endif()
        endforeach()
        list(JOIN patterns_${label} ":" filter)
        if(others)
            list(JOIN others ":" excluded)
            string(APPEND filter "-${excluded}")
        endif()
        brelvo_discover_labelled(${target} ${label} "${filter}")
        list(APPEND named ${patterns_${label}})
    endforeach()
    if(ARG_SERIAL)
        set(serial)
        foreach(suite IN LISTS ARG_SERIAL)
            list(APPEND serial "${suite}.*")
        endforeach()
        list(JOIN serial ":" filter)
        brelvo_discover_labelled(${target} ${ARG_LABEL} "${filter}" RUN_SERIAL TRUE)
        list(APPEND named ${serial})
    endif()
    set(filter)
    if(named)
        list(JOIN named ":" filter)
        set(filter "-${filter}")
    endif()
    brelvo_discover_labelled(${target} ${ARG_LABEL} "${filter}")
endfunction()

# The tests of `target` that `filter` selects (all for an empty one), labelled `label`. The
# harness reads BRELVO_TEST_LABEL: a unit or widget test sees no peer, a unit test builds no widget.
# Further arguments are more test properties.
function(brelvo_discover_labelled target label filter)
    gtest_discover_tests(${target}
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
        TEST_FILTER "${filter}"
        PROPERTIES LABELS ${label} ENVIRONMENT BRELVO_TEST_LABEL=${label} ${ARGN}
        DISCOVERY_TIMEOUT 60
        NO_PRETTY_VALUES)
endfunction()

# A helper program a test starts (a writer killed mid-write, a probe): links the shared library.
function(brelvo_add_test_helper name)
    add_executable(${name} ${ARGN})
    target_compile_options(${name} PRIVATE ${BRELVO_TEST_OPTIMISATION})
    target_link_libraries(${name} PRIVATE brelvo_core_shared)
endfunction()

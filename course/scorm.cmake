# The course as a package for a learning platform (SCORM): excel-course-scorm.zip (SCORM 1.2) and
# excel-course-scorm2004.zip (SCORM 2004 4th edition) in the build folder, made from the pages as
# they are at build time and from the course menu's own table, printed by coursemenu.
qt_add_executable(coursemenu ${CMAKE_CURRENT_SOURCE_DIR}/tools/coursemenu.cpp)
target_link_libraries(coursemenu PRIVATE pagemap)

find_program(PYTHON3 python3 REQUIRED)
set(SCORM_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/tools/scorm.py)
set(SCORM_PACKAGES)
foreach(version 1.2 2004)
    if(version STREQUAL "1.2")
        set(package ${CMAKE_BINARY_DIR}/excel-course-scorm.zip)
    else()
        set(package ${CMAKE_BINARY_DIR}/excel-course-scorm${version}.zip)
    endif()
    add_custom_command(
        OUTPUT ${package}
        COMMAND ${PYTHON3} ${SCORM_SCRIPT} --menu-tool $<TARGET_FILE:coursemenu>
            --course ${CMAKE_CURRENT_SOURCE_DIR} --out ${package} --version ${version}
        DEPENDS coursemenu ${SCORM_SCRIPT} ${COURSE_SOURCES}
        COMMENT "Packing the course for a learning platform (SCORM ${version})"
        VERBATIM)
    list(APPEND SCORM_PACKAGES ${package})
endforeach()
add_custom_target(scormpackage ALL DEPENDS ${SCORM_PACKAGES})

# The packages against their manifests, the course menu and the pages' source.
set(SCORM_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/scorm)
add_test(NAME scorm_manifest_12 COMMAND ${PYTHON3} ${SCORM_TESTS}/checkpackage.py
    ${CMAKE_BINARY_DIR}/excel-course-scorm.zip $<TARGET_FILE:coursemenu> ${CMAKE_CURRENT_SOURCE_DIR})
add_test(NAME scorm_manifest_2004 COMMAND ${PYTHON3} ${SCORM_TESTS}/checkpackage.py
    ${CMAKE_BINARY_DIR}/excel-course-scorm2004.zip $<TARGET_FILE:coursemenu>
    ${CMAKE_CURRENT_SOURCE_DIR})
# What the packer does with a course folder holding more than pages.
add_test(NAME scorm_packer_hostile COMMAND ${PYTHON3} ${SCORM_TESTS}/hostile.py
    $<TARGET_FILE:coursemenu>)

# The packages in Chromium under scorm-again, an LMS-side runtime from the npm registry, installed
# into the build folder from the lock file by the first test (offline once it is there), which
# also unpacks the manifest schemas.
set(SCORM_RUNTIME ${CMAKE_CURRENT_BINARY_DIR}/scorm-runtime)
add_test(NAME scorm_runtime_install COMMAND ${PYTHON3} ${SCORM_TESTS}/install.py ${SCORM_RUNTIME})
set_tests_properties(scorm_runtime_install PROPERTIES FIXTURES_SETUP scorm_runtime)
find_program(CHROMIUM chromium)
if(NOT CHROMIUM)
    # The test must fail without the browser, not vanish: runtime.py says what is missing.
    set(CHROMIUM /usr/bin/chromium)
endif()
add_test(NAME scorm_runtime_12 COMMAND ${PYTHON3} ${SCORM_TESTS}/runtime.py
    ${CMAKE_BINARY_DIR}/excel-course-scorm.zip ${SCORM_RUNTIME} ${CHROMIUM})
add_test(NAME scorm_runtime_2004 COMMAND ${PYTHON3} ${SCORM_TESTS}/runtime.py
    ${CMAKE_BINARY_DIR}/excel-course-scorm2004.zip ${SCORM_RUNTIME} ${CHROMIUM})
set_tests_properties(scorm_runtime_12 scorm_runtime_2004 PROPERTIES
    FIXTURES_REQUIRED scorm_runtime TIMEOUT 300)

# The manifests against the schemas ADL and IMS publish, which the same first test unpacks.
add_test(NAME scorm_schema_12 COMMAND ${PYTHON3} ${SCORM_TESTS}/schema.py
    ${CMAKE_BINARY_DIR}/excel-course-scorm.zip ${SCORM_RUNTIME}/schemas/1.2)
add_test(NAME scorm_schema_2004 COMMAND ${PYTHON3} ${SCORM_TESTS}/schema.py
    ${CMAKE_BINARY_DIR}/excel-course-scorm2004.zip ${SCORM_RUNTIME}/schemas/2004)
set_tests_properties(scorm_schema_12 scorm_schema_2004 PROPERTIES FIXTURES_REQUIRED scorm_runtime)

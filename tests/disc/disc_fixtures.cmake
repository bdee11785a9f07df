# The disc images of the disc and extraction tests, made at test time by make_disc_fixtures.sh
# (xorriso, chdman, maxcso) into a folder that every build tree shares, once: the ctest fixture
# "disc_images" makes them before any test that needs them.
set(VORN_DISC_FIXTURES ${PROJECT_SOURCE_DIR}/build/fixtures/disc)
get_property(disc_fixtures_defined GLOBAL PROPERTY VORN_DISC_FIXTURES_DEFINED)
if(NOT disc_fixtures_defined)
  set_property(GLOBAL PROPERTY VORN_DISC_FIXTURES_DEFINED TRUE)
  add_test(NAME disc_fixtures
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/make_disc_fixtures.sh ${VORN_DISC_FIXTURES}
            ${PROJECT_SOURCE_DIR}/build/npm/node_modules/.bin/chdman
            ${PROJECT_SOURCE_DIR}/build/npm/node_modules/.bin/maxcso)
  set_tests_properties(disc_fixtures PROPERTIES FIXTURES_SETUP disc_images)
endif()

# Gives a test binary the fixture folder (as Wine sees it on the windows preset) and makes its
# test wait for the fixtures.
function(vorn_use_disc_fixtures target)
  if(WIN32)
    set(folder "Z:${VORN_DISC_FIXTURES}")
  else()
    set(folder "${VORN_DISC_FIXTURES}")
  endif()
  target_compile_definitions(${target} PRIVATE VORN_DISC_FIXTURES="${folder}")
  set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED disc_images)
endfunction()

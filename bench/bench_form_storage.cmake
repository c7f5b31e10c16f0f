target_sources(${bench} PRIVATE ${PROJECT_SOURCE_DIR}/tests/util/test_components.cpp)
target_link_libraries(${bench} PRIVATE util)

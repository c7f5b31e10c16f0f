target_link_libraries(${bench} PRIVATE ui_skin platform_gui)
# The grids show the dataset model's in-memory test dataset.
target_sources(${bench} PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/data/memory_data_set.cpp)

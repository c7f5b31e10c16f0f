target_link_libraries(${bench} PRIVATE app)
# The aiosmtpd server of the SMTP client tests and the export tests' helpers.
target_sources(${bench} PRIVATE ${PROJECT_SOURCE_DIR}/tests/net/smtp_test_support.cpp
                                ${PROJECT_SOURCE_DIR}/tests/export/external_tools.cpp)

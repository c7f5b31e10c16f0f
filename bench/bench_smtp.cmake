target_link_libraries(${bench} PRIVATE net)
# The aiosmtpd server and Python's reader of the SMTP client tests.
target_sources(${bench} PRIVATE ${PROJECT_SOURCE_DIR}/tests/net/smtp_test_support.cpp
                                ${PROJECT_SOURCE_DIR}/tests/export/external_tools.cpp)

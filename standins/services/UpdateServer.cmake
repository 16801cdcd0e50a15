# The update server stand-in and the per-run certificates, until the
# stand-in services library takes them among its sources.
add_library(zelto_standin_update STATIC
  ${CMAKE_CURRENT_LIST_DIR}/StandInCertificates.cpp ${CMAKE_CURRENT_LIST_DIR}/StandInCertificates.h
  ${CMAKE_CURRENT_LIST_DIR}/UpdateServerStandIn.cpp ${CMAKE_CURRENT_LIST_DIR}/UpdateServerStandIn.h)
target_include_directories(zelto_standin_update PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zelto_standin_update PUBLIC Qt5::Core Qt5::Network)

# Read by cpack when it runs. The package's archive times come from
# SOURCE_DATE_EPOCH; where whoever runs cpack sets none, the one the build was
# configured with holds, so that one commit always packs to the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND DEFINED CPACK_TYPED_LIST_SOURCE_DATE_EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TYPED_LIST_SOURCE_DATE_EPOCH}")
endif()

# The project's assets with ad-unit ids for the banners that the simulated networks fill (the
# shipped settings hold placeholders, which never fill): -DFROM=<assets> -DFIXTURE=<folder> -DTO=<folder>.
file(REMOVE_RECURSE "${TO}")
file(COPY "${FROM}/" DESTINATION "${TO}")
file(COPY "${FIXTURE}/Ads Settings.asset" DESTINATION "${TO}/Trellis/Resources")

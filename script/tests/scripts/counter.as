// A module section loaded from a file: a counter that scripts share.
int counter = 0;

int Next()
{
    counter++;
    return counter;
}

// Each call holds 64 locals on the script stack, so that the stack fills
// in few calls.
int Recurse(int depth)
{
    double v0 = depth; double v1 = depth; double v2 = depth; double v3 = depth; double v4 = depth; double v5 = depth; double v6 = depth; double v7 = depth; double v8 = depth; double v9 = depth; double v10 = depth; double v11 = depth; double v12 = depth; double v13 = depth; double v14 = depth; double v15 = depth; double v16 = depth; double v17 = depth; double v18 = depth; double v19 = depth; double v20 = depth; double v21 = depth; double v22 = depth; double v23 = depth; double v24 = depth; double v25 = depth; double v26 = depth; double v27 = depth; double v28 = depth; double v29 = depth; double v30 = depth; double v31 = depth; double v32 = depth; double v33 = depth; double v34 = depth; double v35 = depth; double v36 = depth; double v37 = depth; double v38 = depth; double v39 = depth; double v40 = depth; double v41 = depth; double v42 = depth; double v43 = depth; double v44 = depth; double v45 = depth; double v46 = depth; double v47 = depth; double v48 = depth; double v49 = depth; double v50 = depth; double v51 = depth; double v52 = depth; double v53 = depth; double v54 = depth; double v55 = depth; double v56 = depth; double v57 = depth; double v58 = depth; double v59 = depth; double v60 = depth; double v61 = depth; double v62 = depth; double v63 = depth;
    return Recurse(depth + 1) + int(v63 - depth) + 1;
}

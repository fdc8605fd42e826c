// DuckDB as a reference sorter for bench/sort_bench.sh: sorts a file of
// text lines by the first ten bytes of each line and writes the lines out
// unchanged, so its output can be compared byte for byte with GNU sort's.
//
//   node duckdb_sort.cjs <input> <output> <temp folder> [memory limit] [threads]
//   node duckdb_sort.cjs --version
//
// @duckdb/node-api is installed by the benchmark script into its own work
// folder and found through NODE_PATH; it is never a build or test
// dependency. Without a memory limit (or with "" for it) DuckDB keeps its
// defaults (a thread per core, 80% of the machine's memory); a thread count
// sets DuckDB's threads (1: one processor's worth of work). Each line is read as one text
// column: the separator is byte 0x01 and quoting and escaping are off, so
// no byte of the benchmark's lines (printable characters) is treated
// specially, and the writer puts the same line feed back after every line.
'use strict';
const { DuckDBInstance } = require('@duckdb/node-api');

// A string literal for SQL: single quotes doubled.
function lit(s) {
  return "'" + String(s).replace(/'/g, "''") + "'";
}

async function main(argv) {
  const instance = await DuckDBInstance.create(':memory:');
  const conn = await instance.connect();
  if (argv[0] === '--version') {
    const reader = await conn.runAndReadAll('SELECT version()');
    console.log(reader.getRows()[0][0]);
    return;
  }
  const [input, output, temp, memory, threads] = argv;
  if (!input || !output || !temp) {
    throw new Error('usage: duckdb_sort.cjs <input> <output> <temp folder> [memory limit] [threads]');
  }
  // Spill files go where the other programs' work files go, not into the
  // current folder.
  await conn.run(`SET temp_directory = ${lit(temp)}`);
  if (memory) await conn.run(`SET memory_limit = ${lit(memory)}`);
  if (threads) await conn.run(`SET threads = ${Number(threads)}`);
  const sep = "'\x01'";
  await conn.run(
    `COPY (SELECT line FROM read_csv(${lit(input)}, columns = {'line': 'VARCHAR'}, ` +
    `header = false, auto_detect = false, delim = ${sep}, quote = '', escape = '', ` +
    `new_line = '\\n') ORDER BY substr(line, 1, 10)) ` +
    `TO ${lit(output)} (FORMAT csv, HEADER false, DELIMITER ${sep}, QUOTE '', ESCAPE '')`);
}

main(process.argv.slice(2)).catch((e) => {
  console.error(e && e.message ? e.message : e);
  process.exit(1);
});
